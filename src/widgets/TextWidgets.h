#pragma once
// Components that extend UI texts; they sit on text objects in templates, none is bound for
// scripts. Main thread only.
//
// HyperlinkText: a text whose <a href=ADDRESS>LABEL</a> mark-up is drawn as the label in colour
// A8FF6E, and whose tap on a label raises onHrefClick with the address (and, while enabled,
// opens it through Application::OpenURL). The rewrite runs whenever its vertices are marked
// dirty; the links' boxes follow the last mesh built.
//
// LinkText: underlines under every laid-out line of the text on its object, built once the text
// has a line and again whenever its character count changes; pressing the text dims them.
//
// UIFontDirty: after a font's glyph texture was rebuilt, the active texts of that font build
// their meshes again, once, after the frame's updates.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"

// One drawn character of a link's label, in the text's local coordinates.
struct ClickAreas {
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

struct HyperlinkInfo {
    int startIndex = 0;  // first vertex of the label in the drawn mesh
    int endIndex = 0;    // one past its last vertex
    std::string linkUrl;
    std::vector<ClickAreas> clickAreas;
};

// Raised with the address of a tapped link.
class HrefClickEvent : public engine::ui::UIEventString {};

class HyperlinkText : public engine::ui::Text, public engine::ui::IPointerClickHandler {
public:
    static constexpr const char* pattern = "<a href=([^>\\n\\s]+)>(.*?)(</a>)";
    static constexpr const char* otherPattern = "<.+?>";
    static constexpr const char* colorStartStr = "<color=#A8FF6E>";
    static constexpr const char* colorEndStr = "</color>";
    static constexpr int perCharVerCount = 4;

    HyperlinkText();
    std::string GetTypeName() const override { return "HyperlinkText"; }

    const std::shared_ptr<HrefClickEvent>& onHrefClick() const { return onHrefClickCB; }
    // The drawn text (the source with its links rewritten) and one entry per link, in order.
    std::string colorAddedStr;
    std::vector<HyperlinkInfo> hrefInfos;

    // The text with its links rewritten; fills hrefInfos.
    std::string GetDealedText(const std::string& source);

    void SetVerticesDirty() override;
    void OnPointerClick(const engine::ui::PointerEventPtr& eventData) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPopulateMesh(std::vector<engine::ui::UIVertex>& vertices) override;

private:
    std::shared_ptr<HrefClickEvent> onHrefClickCB = std::make_shared<HrefClickEvent>();
    std::shared_ptr<engine::EventValueAction<std::string>> m_opener;
    std::weak_ptr<HyperlinkText> mHyperlinkText;  // itself, weakly (no cycle)
};

// One underline as it is built.
struct UnderlineProperty {
    engine::Color _color;
    engine::Vector3 _position;
    float _width = 0;
    float _height = 0;
    engine::Vector2 _privot;
};

class LinkText : public engine::Behaviour, public engine::ui::IPointerDownHandler, public engine::ui::IPointerUpHandler {
public:
    std::string GetTypeName() const override { return "LinkText"; }

    std::shared_ptr<engine::ui::Text> _text;
    int text_length = 0;
    std::vector<std::shared_ptr<engine::ui::Image>> _lines;
    int _curCharacterCount = 0;
    bool _isInitUnderline = false;
    // The records of the underlines built last, in line order.
    const std::vector<UnderlineProperty>& underlines() const { return m_records; }

    void OnPointerDown(const engine::ui::PointerEventPtr& eventData) override;
    void OnPointerUp(const engine::ui::PointerEventPtr& eventData) override;

    // The width of the laid-out line that starts at character k.
    static float LineWidth(const engine::ui::TextGraphic& text, int k);

protected:
    void Start() override;
    void Update() override;

private:
    void Build();
    // Fills every underline texture with its colour, its alpha times `alphaScale`.
    void Paint(float alphaScale);
    bool m_stopped = false;
    std::vector<UnderlineProperty> m_records;
};

class UIFontDirty : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "UIFontDirty"; }
    bool isDirty = false;
    std::shared_ptr<engine::ui::Font> dirtyFont;  // the font of the last notice this frame

protected:
    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    int64_t m_token = 0;
    // Every font noticed this frame: each one's texts rebuild, not only the last one's.
    std::set<std::shared_ptr<engine::ui::Font>> m_dirtyFonts;
};

namespace Orv {

// Shapes the Arabic text of `Text` once, when it starts (Orv::ShapeArabicLines).
class ArabicLineCorrect : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "ArabicLineCorrect"; }
    std::shared_ptr<engine::ui::Text> Text;

protected:
    void Start() override;
};

// Arabic joining forms (Latin digits kept), wrapped at spaces in logical order against `width`
// with the font's advances at `size`, each line then put in right-to-left display order (with
// mirroring); lines joined by "\n". A word wider than the width is cut between characters (at
// least one a line). The text unchanged, and an error logged, when ICU fails.
std::string ShapeArabicLines(const std::string& text, float width, const engine::ui::Font& font, int size);

// Registers the component types above (once).
void RegisterTextWidgetTypes();

}  // namespace Orv

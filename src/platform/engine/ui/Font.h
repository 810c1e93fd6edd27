#pragma once
// Fonts of UI texts. A font knows the advance of every character at a size (the character's
// width as a fraction of the size, half the size unless set otherwise) and keeps a glyph
// texture: the characters asked for at a size and style. Character information is only given
// for characters in the texture, as a device font does. When a font's glyph texture is rebuilt
// (RaiseTextureRebuilt: the engine, or a test, says so) every subscriber of the static notice
// hears it with the font; texts do not rebuild by themselves on that notice.
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "../Object.h"

namespace engine::ui {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

struct CharacterInfo {
    char32_t index = 0;  // the character
    int size = 0;
    FontStyle style = FontStyle::Normal;
    int advance = 0;  // pixels to the next character's origin
};

class Font : public Object {
public:
    explicit Font(const std::string& name, int fontSize = 14);
    std::string GetTypeName() const override { return "Font"; }

    // The size asked for by size 0.
    int fontSize() const { return m_fontSize; }

    // The advance of c at a size (0: the font's own), in pixels, not rounded.
    float AdvanceOf(char32_t c, int size) const;
    // c's width as a fraction of the size; widths below 0 are stored as 0.
    float WidthOf(char32_t c) const;
    void SetCharacterWidth(char32_t c, float fractionOfSize);

    // Puts every character of the UTF-8 text into the glyph texture at that size and style.
    void RequestCharactersInTexture(const std::string& characters, int size = 0, FontStyle style = FontStyle::Normal);
    // False, with info cleared, when c is not in the glyph texture at that size and style; the
    // advance is the rounded AdvanceOf.
    bool GetCharacterInfo(char32_t c, CharacterInfo& info, int size = 0, FontStyle style = FontStyle::Normal) const;
    int requestCount() const { return m_requestCount; }
    // Empties the glyph texture (the characters must be asked for again).
    void ClearTexture() { m_glyphs.clear(); }

    // The font texts use when they are given none.
    static const std::shared_ptr<Font>& GetDefault();

    // The glyph-texture-rebuilt notice of every font.
    using TextureRebuiltHandler = std::function<void(const std::shared_ptr<Font>&)>;
    static int64_t AddTextureRebuiltHandler(TextureRebuiltHandler handler);
    static void RemoveTextureRebuiltHandler(int64_t token);
    static void RaiseTextureRebuilt(const std::shared_ptr<Font>& font);

private:
    int SizeOf(int size) const { return size > 0 ? size : m_fontSize; }
    int m_fontSize;
    float m_defaultWidth = 0.5f;
    std::map<char32_t, float> m_widths;
    std::set<std::tuple<char32_t, int, int>> m_glyphs;  // character, size, style
    int m_requestCount = 0;
};

}  // namespace engine::ui

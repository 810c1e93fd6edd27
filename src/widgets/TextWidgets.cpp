/*
 * Makes parts of a text clickable, underlines texts and refreshes them when a font's texture is
 * rebuilt. For links, SetVerticesDirty parses the source into coloured text and vertex ranges,
 * OnPopulateMesh turns those ranges into boxes, and OnPointerClick tests the pointer against the
 * boxes, so each stage relies on the one before. LinkText measures its text in Start, then builds
 * one image per line in Update and repaints those images on press and release. UIFontDirty
 * collects rebuilt fonts in a handler and handles them together in LateUpdate.
 */
#include "TextWidgets.h"

// Has to come before the include: pcre2.h maps its generic names, such as pcre2_compile, to the
// functions of this code unit width.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/RectTransformUtility.h"

using engine::ui::Color32;
using engine::ui::PointerEventPtr;

namespace {

// A compiled expression: dot matches line breaks, UTF-8 with Unicode classes, and bytes that are
// not UTF-8 never match. Matching keeps no stack per character, so long texts are safe.
class Pattern {
public:
    explicit Pattern(const char* pattern) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                               PCRE2_DOTALL | PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
        if (!m_code) throw std::logic_error(std::string("bad pattern ") + pattern + ": " + Message(error));
        pcre2_jit_compile(m_code, PCRE2_JIT_COMPLETE);  // the interpreter serves when there is no JIT
    }
    // The object owns m_code and frees it in its destructor, so a copy would free the same code
    // twice.
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;
    ~Pattern() { pcre2_code_free(m_code); }

    // Calls fn(ovector) for each match in s, in order. A match failure other than "no match"
    // (a limit reached) ends the walk with an error line: the rest reads as unmatched.
    template <class F>
    void ForEach(std::string_view s, F fn) const {
        pcre2_match_data* md = pcre2_match_data_create_from_pattern(m_code, nullptr);
        if (!md) throw std::bad_alloc();
        PCRE2_SIZE start = 0;
        while (start <= s.size()) {
            int rc = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), start, 0, md, nullptr);
            // A match that outgrows the JIT stack is run again by the interpreter from the same
            // start, so that a long text does not end the walk here.
            if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
                rc = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), start, PCRE2_NO_JIT, md, nullptr);
            if (rc == PCRE2_ERROR_NOMATCH) break;
            if (rc < 0) {
                engine::Debug::LogError("HyperlinkText: text matching stopped: " + Message(rc));
                break;
            }
            const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
            fn(ov);
            start = ov[1] > ov[0] ? ov[1] : ov[1] + 1;  // neither pattern matches empty text
        }
        pcre2_match_data_free(md);
    }

private:
    static std::string Message(int code) {
        PCRE2_UCHAR buffer[256];
        return pcre2_get_error_message(code, buffer, sizeof buffer) < 0 ? "error " + std::to_string(code)
                                                                        : reinterpret_cast<const char*>(buffer);
    }
    pcre2_code* m_code = nullptr;
};

// Compiled on the first call and kept for the rest of the run; a bad pattern therefore throws at
// first use, not at program start.
const Pattern& s_HrefRegex() {
    static const Pattern p(HyperlinkText::pattern);
    return p;
}
const Pattern& otherRegex() {
    static const Pattern p(HyperlinkText::otherPattern);
    return p;
}

// Characters (as texts count them) of s that are not white space.
int CountDrawn(std::string_view s) {
    int n = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = engine::ui::Utf8CharLength(s, i);
        if (!engine::ui::IsBlank(engine::ui::Utf8Decode(s, i, len))) ++n;
        i += len;
    }
    return n;
}

// Unlike CountDrawn this counts white space too, so a tag with a space in it is longer here than
// there.
int CountCharacters(std::string_view s) {
    int n = 0;
    for (std::size_t i = 0; i < s.size(); i += engine::ui::Utf8CharLength(s, i)) ++n;
    return n;
}

// The total length, in characters, of the tags in s.
int TagLength(std::string_view s) {
    int n = 0;
    otherRegex().ForEach(s, [&](const PCRE2_SIZE* ov) { n += CountCharacters(s.substr(ov[0], ov[1] - ov[0])); });
    return n;
}

// One buffer shared by all HyperlinkText objects so that its capacity is reused. Its content lasts
// until the next GetDealedText, which clears it first and returns a copy.
std::string& textRebuild() {
    static std::string builder;
    return builder;
}

}  // namespace

// ---- HyperlinkText -------------------------------------------------------------------

HyperlinkText::HyperlinkText()
    : m_opener(engine::EventValueAction<std::string>::FromFunction([](std::string url) { engine::Application::OpenURL(url); })) {}

// Rebuilds hrefInfos as well as the text it returns. The new entries have no click areas until
// OnPopulateMesh has run, so links cannot be hit in between. Here p is the end of the last match
// in the source and n the number of visible characters counted so far.
std::string HyperlinkText::GetDealedText(const std::string& source) {
    std::string& out = textRebuild();
    out.clear();
    hrefInfos.clear();
    std::size_t p = 0;
    int n = 0;
    const std::string_view src(source);
    s_HrefRegex().ForEach(src, [&](const PCRE2_SIZE* ov) {
        const std::string_view s = src.substr(p, ov[0] - p);
        out.append(s);
        out += colorStartStr;
        // Drawn characters less those of the tags leave the visible ones. For "Go to " before a
        // label "my shop", both without tags, a = 4 and c = 6: the link covers characters 4 up to
        // but not including 10, and n continues at 10. Both bounds are then multiplied by
        // perCharVerCount to become vertex indices.
        const int a = CountDrawn(s), b = TagLength(s);
        const std::string_view label = src.substr(ov[4], ov[5] - ov[4]);
        const int c = CountDrawn(label), d = TagLength(label);
        HyperlinkInfo info;
        info.startIndex = perCharVerCount * (n + a - b);
        info.endIndex = perCharVerCount * (n + a - b + c - d);
        // Offsets 2 and 3 bound the first group, the address, and 4 and 5 the second, the label; 0
        // and 1 bound the whole match.
        info.linkUrl = std::string(src.substr(ov[2], ov[3] - ov[2]));
        hrefInfos.push_back(std::move(info));
        out.append(label);
        out += colorEndStr;
        n += a - b + c - d;
        p = ov[1];
    });
    // Copies what follows the last link; without a link p is still 0 and the whole source passes
    // through.
    out.append(src.substr(p));
    return out;
}

void HyperlinkText::SetVerticesDirty() {
    engine::ui::Text::SetVerticesDirty();
    colorAddedStr = GetDealedText(text());
}

void HyperlinkText::Awake() {
    engine::ui::Text::Awake();
    mHyperlinkText = GetComponent<HyperlinkText>();
}

void HyperlinkText::OnEnable() {
    engine::ui::Text::OnEnable();
    // Paired with the removal in OnDisable, so that enabling the object again does not leave the
    // opener registered twice and open an address twice per click.
    onHrefClickCB->AddListener(m_opener);
}

void HyperlinkText::OnDisable() {
    onHrefClickCB->RemoveListener(m_opener);
    engine::ui::Text::OnDisable();
}

// Draws the text prepared by SetVerticesDirty, not text(), because the ranges in hrefInfos were
// counted for it. Old boxes are dropped before the range check, so a link whose vertices were cut
// off keeps none.
void HyperlinkText::OnPopulateMesh(std::vector<engine::ui::UIVertex>& vertices) {
    PopulateTextMesh(colorAddedStr, vertices);
    const int count = static_cast<int>(vertices.size());
    for (auto& info : hrefInfos) {
        info.clickAreas.clear();
        if (info.startIndex >= count) continue;
        // Groups of four: the first vertex a character's top-left corner, the third its bottom-right.
        for (int i = info.startIndex; i + 3 < count && i < info.endIndex; i += perCharVerCount) {
            // White space inside tags before a link can put its start below 0: no vertex there.
            if (i < 0) continue;
            const auto& tl = vertices[static_cast<std::size_t>(i)].position;
            const auto& br = vertices[static_cast<std::size_t>(i + 2)].position;
            info.clickAreas.push_back({tl.x, br.x, br.y, tl.y});
        }
    }
}

void HyperlinkText::OnPointerClick(const PointerEventPtr& eventData) {
    auto rt = rectTransform();
    engine::Vector2 local;
    if (!rt || !engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, eventData->position,
                                                                             eventData->pressEventCamera, local))
        return;
    // A listener may change the text (and the links) while the links are looked at.
    const auto links = hrefInfos;
    for (const auto& info : links) {
        for (const auto& box : info.clickAreas) {
            // The comparisons are strict, so a point exactly on a box's edge misses it. The break
            // ends the search within this link, which is thus reported at most once per click even
            // if its boxes overlap.
            if (box.xMin < local.x && local.x < box.xMax && box.yMin < local.y && local.y < box.yMax) {
                onHrefClickCB->Invoke(info.linkUrl);
                break;
            }
        }
    }
}

// ---- LinkText -------------------------------------------------------------------------

void LinkText::Start() {
    _text = GetComponent<engine::ui::Text>();
    if (!_text) {
        auto go = gameObject();
        engine::Debug::LogError("LinkText: \"" + (go ? go->GetName() : std::string()) + "\" has no Text");
        m_stopped = true;
        return;
    }
    // Adds up the advances of all characters, across line breaks; Update later divides the sum
    // among the underlines. Without a live font it stays 0.
    text_length = 0;
    const auto& font = _text->font();
    if (!engine::IsAlive(font)) return;
    const std::string& s = _text->text();
    font->RequestCharactersInTexture(s, _text->fontSize(), _text->fontStyle());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = engine::ui::Utf8CharLength(s, i);
        engine::ui::CharacterInfo info;
        font->GetCharacterInfo(engine::ui::Utf8Decode(s, i, n), info, _text->fontSize());
        text_length += info.advance;
        i += n;
    }
}

// Measures from the cursor of character k to the last cursor before x falls back, which marks the
// start of the next line. Cursors at 0, 10, 20, 0 with k = 0 give 20. An index out of range, or
// the last character, gives 0.
float LinkText::LineWidth(const engine::ui::TextGraphic& text, int k) {
    const auto& ch = text.characters();
    const int n = static_cast<int>(ch.size());
    if (k < 0 || k + 1 >= n) return 0;
    const auto x = [&](int i) { return ch[static_cast<std::size_t>(i)].cursorPos.x; };
    for (int i = k; i + 1 < n; ++i)
        if (x(i + 1) < x(i)) return x(i) - x(k);
    return x(n - 1) - x(k);
}

void LinkText::Update() {
    if (m_stopped || !engine::IsAlive(_text)) return;
    const auto& lines = _text->lines();
    const int count = _text->characterCount();
    // Before the first build this waits until the text has lines; after it, a changed character
    // count is what triggers a rebuild, so unchanged frames cost next to nothing.
    if (!_isInitUnderline ? lines.empty() : count == _curCharacterCount) return;
    _curCharacterCount = count;

    m_records.clear();
    // The alignment is read as a cell of a 3 by 3 grid, the column being a % 3 and the row a / 3.
    // A value of 5 is column 2 in row 1 and gives the pivot (1, 0.5).
    const int a = static_cast<int>(_text->alignment());
    const float pivotX[] = {0, 0.5f, 1}, pivotY[] = {1, 0.5f, 0};
    for (const auto& line : lines) {
        UnderlineProperty r;
        r._color = _text->color();
        // A tenth of the font size in whole units, but at least 1: size 24 gives 2 and size 8
        // gives 1.
        r._height = static_cast<float>(_text->fontSize() / 10 == 0 ? 1 : _text->fontSize() / 10);
        const auto& ch = _text->characters();
        const bool has = line.startCharIdx >= 0 && line.startCharIdx < count;
        const engine::Vector2 cursor = has ? ch[static_cast<std::size_t>(line.startCharIdx)].cursorPos
                                           : engine::Vector2{0, line.topY};
        r._width = LineWidth(*_text, line.startCharIdx);
        r._position = {cursor.x, cursor.y - line.height, 0};
        r._privot = a >= 0 && a <= 8 ? engine::Vector2{pivotX[a % 3], pivotY[a / 3]} : engine::Vector2{0, 0};
        m_records.push_back(r);
    }
    Build();
    _isInitUnderline = true;
    if (_lines.empty()) return;
    // Replaces the native width set in Build with an equal share of the total: a length of 300
    // over three lines gives 100 each. It has to follow Build, whose SetNativeSize would undo it,
    // and the check above keeps the divisor from being 0.
    const float width = static_cast<float>(text_length / static_cast<int>(_lines.size()));
    for (const auto& image : _lines)
        if (auto rt = image->rectTransform()) rt->sizeDelta.x = width;
}

namespace {
// Gives a texture size of at least 1: 12.7 becomes 12, while 0.4, negative values, NaN and
// anything from a million up become 1.
int Pixels(float v) { return v >= 1 && v < 1e6f ? static_cast<int>(v) : 1; }
}  // namespace

// Destroys all children of the object, not just earlier underlines, so nothing else placed under
// it outlasts a rebuild. Images enter _lines in the order of m_records, and Paint pairs the two by
// index.
void LinkText::Build() {
    auto go = gameObject();
    if (!go) return;
    for (const auto& child : go->transform()->children())
        if (auto obj = child->gameObject()) engine::Object::Destroy(obj);
    _lines.clear();
    const int column = static_cast<int>(_text->alignment()) % 3;
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const UnderlineProperty& r = m_records[i];
        auto line = engine::GameObject::Create("underline" + std::to_string(i), true);
        line->transform()->SetParent(go->transform(), false);
        auto image = line->AddComponent<engine::ui::Image>();
        auto rt = image->rectTransform();
        rt->pivot = r._privot;
        const int w = Pixels(r._width), h = Pixels(r._height);
        auto texture = std::make_shared<engine::Texture2D>(w, h, engine::TextureFormat::RGBA32, false);
        image->SetSprite(engine::Sprite::Create(texture, {0, 0, static_cast<float>(w), static_cast<float>(h)}, {0, 0}));
        image->SetNativeSize();
        engine::Vector3 position = r._position;
        // A left-aligned line stays at its first cursor, a centred one goes to 0, and a
        // right-aligned one moves to its end: a start of -80 with a width of 80 gives 0.
        if (column == 1) position.x = 0;
        else if (column == 2) position.x += r._width;
        rt->SetAnchoredPosition3D(position);
        _lines.push_back(image);
    }
    Paint(1);
}

// Fills each underline's texture with its recorded colour, the alpha scaled. The scaling is done
// on a copy, so the record keeps the full alpha for the next call.
void LinkText::Paint(float alphaScale) {
    for (std::size_t i = 0; i < _lines.size() && i < m_records.size(); ++i) {
        const auto& image = _lines[i];
        if (!engine::IsAlive(image) || !image->sprite()) continue;
        const auto& texture = image->sprite()->texture();
        if (!engine::IsAlive(texture)) continue;
        engine::Color c = m_records[i]._color;
        c.a *= alphaScale;
        const Color32 px = Color32::From(c);
        // Four bytes per pixel, to match the RGBA32 format chosen in Build: a line of 80 by 2
        // takes 640 bytes.
        std::vector<uint8_t> rgba(static_cast<std::size_t>(texture->width()) * static_cast<std::size_t>(texture->height()) * 4);
        for (std::size_t k = 0; k < rgba.size(); k += 4) {
            rgba[k] = px.r;
            rgba[k + 1] = px.g;
            rgba[k + 2] = px.b;
            rgba[k + 3] = px.a;
        }
        texture->LoadRawTextureData(rgba);
        texture->Apply();
    }
}

// Dimming keeps the underline's colour and restores it, so that pixels do not drift.
void LinkText::OnPointerDown(const PointerEventPtr&) { Paint(0.7f); }
void LinkText::OnPointerUp(const PointerEventPtr&) { Paint(1); }

// ---- UIFontDirty ----------------------------------------------------------------------

void UIFontDirty::Awake() {
    // The handler holds the component weakly, so that its registration with the font class does
    // not keep the component alive.
    std::weak_ptr<UIFontDirty> self = std::static_pointer_cast<UIFontDirty>(shared_from_this());
    m_token = engine::ui::Font::AddTextureRebuiltHandler([self](const std::shared_ptr<engine::ui::Font>& font) {
        auto me = self.lock();
        if (!engine::IsAlive(me)) return;
        // Merely notes the font here and leaves the work to LateUpdate, so several rebuilds in one
        // frame lead to one pass. The set keeps all fonts reported since then, dirtyFont just the
        // latest.
        me->isDirty = true;
        me->dirtyFont = font;
        me->m_dirtyFonts.insert(font);
    });
}

void UIFontDirty::OnDestroy() { engine::ui::Font::RemoveTextureRebuiltHandler(m_token); }

void UIFontDirty::LateUpdate() {
    if (!isDirty) return;
    isDirty = false;
    // The flag and the set are reset before the texts are told, so a rebuild reported during the
    // loop is kept for the next LateUpdate. The clear gives the moved-from set a defined, empty
    // state.
    const auto fonts = std::move(m_dirtyFonts);
    m_dirtyFonts.clear();
    dirtyFont.reset();
    for (const auto& g : engine::ui::Graphic::ActiveGraphics()) {
        auto text = std::dynamic_pointer_cast<engine::ui::Text>(g);
        // A text whose font was not among those rebuilt is left alone, as are graphics that are
        // not texts.
        if (text && fonts.count(text->font())) text->FontTextureChanged();
    }
}

// ---- registration ---------------------------------------------------------------------

namespace Orv {

// The static's initializer does the registration, so it runs on the first call and later calls
// change nothing.
void RegisterTextWidgetTypes() {
    static const bool registered = [] {
        using engine::ComponentRegistry;
        ComponentRegistry::Register<HyperlinkText>("HyperlinkText")
            .Inherit<engine::ui::Text>()
            .Property<std::vector<engine::ui::PersistentCall>>(
                "onHrefClick", [](const HyperlinkText& t) { return t.onHrefClick()->persistentCalls(); },
                [](HyperlinkText& t, const std::vector<engine::ui::PersistentCall>& calls) {
                    // Goes through the event object that the text already has, so that its
                    // persistent calls are replaced and the object itself stays the same.
                    t.onHrefClick()->SetPersistentCalls(calls);
                });
        ComponentRegistry::Register<LinkText>("LinkText");
        ComponentRegistry::Register<UIFontDirty>("UIFontDirty");
        ComponentRegistry::Register<ArabicLineCorrect>("ArabicLineCorrect").Field("Text", &ArabicLineCorrect::Text);
        return true;
    }();
    (void)registered;
}

}  // namespace Orv

/*
 * Turns a text string into laid-out lines, character positions and coloured quads. Parse walks the
 * UTF-8 string with Utf8CharLength and Utf8Decode, drops the tags it accepts and gives a flat list
 * of glyphs, each with its own size and colour. PopulateTextMesh groups those glyphs into lines,
 * drops lines that do not fit, aligns the block in the rectangle and appends four vertices per
 * non-blank glyph, while visibleText joins the same glyphs without any layout. The setters build
 * nothing themselves but mark the graphic dirty, so the stored lines and characters describe the
 * last build, not the latest property values.
 */
#include "Text.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace engine::ui {

namespace {

struct Glyph {
    std::string chars;  // one UTF-8 character
    char32_t code = 0;
    // Empty when no enclosing tag sets a colour; the mesh then uses the graphic's own.
    std::optional<Color32> color;
    float size = 0;
};

// One open tag on Parse's stack. Tags such as b and material set neither colour nor size but are
// still pushed, because a closing tag is matched against the top entry.
struct Style {
    std::string tag;  // the tag name that opened it
    std::optional<Color32> color;
    std::optional<float> size;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes six or eight hex digits after '#', or a listed name in exactly this lower-case spelling;
// other values give nullopt, which leaves the tag as text. "#FF8000" gives 255, 128, 0 with alpha
// staying 255.
std::optional<Color32> ParseColor(const std::string& v) {
    if (!v.empty() && v[0] == '#' && (v.size() == 7 || v.size() == 9)) {
        uint8_t ch[4] = {0, 0, 0, 255};
        for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
            const int hi = HexDigit(v[i + 1]), lo = HexDigit(v[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            ch[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
        }
        return Color32{ch[0], ch[1], ch[2], ch[3]};
    }
    static const std::pair<const char*, Color32> kNames[] = {
        {"red", {255, 0, 0, 255}},    {"green", {0, 128, 0, 255}},   {"blue", {0, 0, 255, 255}},
        {"white", {255, 255, 255, 255}}, {"black", {0, 0, 0, 255}},  {"yellow", {255, 255, 0, 255}},
        {"cyan", {0, 255, 255, 255}}, {"magenta", {255, 0, 255, 255}}, {"grey", {128, 128, 128, 255}},
    };
    for (const auto& [name, c] : kNames)
        if (v == name) return c;
    return std::nullopt;
}

std::optional<float> ParseSize(const std::string& v) {
    if (v.empty()) return std::nullopt;
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    // The whole value has to be a number, so "20px" fails at the 'p'. A number too large for long
    // saturates and fails the range check.
    if (*end != '\0' || n < 0 || n > 10000) return std::nullopt;
    return static_cast<float>(n);
}

// Splits the text into characters with the style in force at each; tags the text reads are
// dropped, the others stay as characters.
std::vector<Glyph> Parse(const std::string& text, bool rich, float baseSize) {
    std::vector<Glyph> out;
    std::vector<Style> styles;
    auto current = [&](Glyph& g) {
        g.size = baseSize;
        // Runs from outer to inner, so the innermost tag that sets a value wins, and closing it
        // brings the outer value back.
        for (const auto& s : styles) {
            if (s.color) g.color = s.color;
            if (s.size) g.size = *s.size;
        }
    };
    auto closes = [&](std::size_t from, const std::string& name) {
        return text.find("</" + name + ">", from) != std::string::npos;
    };
    for (std::size_t i = 0; i < text.size();) {
        if (rich && text[i] == '<') {
            const std::size_t end = text.find('>', i + 1);
            if (end != std::string::npos) {
                const std::string body = text.substr(i + 1, end - i - 1);
                const std::size_t eq = body.find('=');
                const std::string name = body.substr(0, eq);
                const std::string value = eq == std::string::npos ? std::string() : body.substr(eq + 1);
                bool taken = false;
                if (!name.empty() && name[0] == '/') {
                    const std::string open = name.substr(1);
                    // Only the innermost open tag can be closed. With b opened and then i, a
                    // closing b arrives while i is on top, so it stays as text and b remains in
                    // force.
                    if (eq == std::string::npos && !styles.empty() && styles.back().tag == open) {
                        styles.pop_back();
                        taken = true;
                    }
                } else if (name.rfind("quad", 0) == 0 && !body.empty() && body.back() == '/') {
                    // The name is tested by prefix because it runs up to the first '=': "quad
                    // size=20 /" gives the name "quad size". The tag leaves no glyph.
                    taken = true;
                } else if (closes(end, name)) {
                    // Reached only when a closing tag of the same name follows somewhere later. A
                    // value that does not parse leaves taken false.
                    Style s{name, std::nullopt, std::nullopt};
                    if ((name == "b" || name == "i") && eq == std::string::npos) taken = true;
                    else if (name == "color" && (s.color = ParseColor(value))) taken = true;
                    else if (name == "size" && (s.size = ParseSize(value))) taken = true;
                    else if (name == "material" && ParseSize(value)) taken = true;
                    if (taken) styles.push_back(std::move(s));
                }
                if (taken) {
                    i = end + 1;
                    continue;
                }
            }
        }
        // A '<' that begins no accepted tag lands here as a plain character, and scanning resumes
        // just after it, so a real tag further on is still found.
        const std::size_t n = Utf8CharLength(text, i);
        Glyph g;
        g.chars = text.substr(i, n);
        g.code = Utf8Decode(text, i, n);
        current(g);
        out.push_back(std::move(g));
        i += n;
    }
    return out;
}

}  // namespace

// Reads the length from the lead byte, then falls back to 1 when the string ends too soon or a
// following byte is not a continuation byte, so a caller stepping by it stays inside the string. i
// must be below s.size().
std::size_t Utf8CharLength(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + n > s.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

// length must come from Utf8CharLength at the same position, as the bytes are not checked again.
// E2 82 AC with length 3 gives 0x2000 | 0x80 | 0x2C, which is U+20AC.
char32_t Utf8Decode(std::string_view s, std::size_t i, std::size_t length) {
    const auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k])); };
    switch (length) {
        case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
        case 3: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
        case 4: return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
        default: return byte(0) < 0x80 ? byte(0) : 0xFFFD;
    }
}

bool IsBlank(char32_t c) {
    if (c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680) return true;
    if (c >= 0x2000 && c <= 0x200A) return true;
    return c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

void TextGraphic::SetFont(std::shared_ptr<Font> font) {
    if (Assign(m_font, std::move(font))) SetAllDirty();
}

void TextGraphic::SetFontStyle(FontStyle style) {
    if (Assign(m_fontStyle, style)) SetVerticesDirty();
}

void TextGraphic::SetVerticalOverflow(VerticalWrapMode mode) {
    if (Assign(m_verticalOverflow, mode)) SetVerticesDirty();
}

void TextGraphic::FontTextureChanged() {
    if (IsDestroyed() || !isActiveAndEnabled()) return;
    SetAllDirty();
}

void TextGraphic::SetText(const std::string& text) {
    if (Assign(m_text, text)) SetVerticesDirty();
}

void TextGraphic::SetFontSize(int size) {
    if (Assign(m_fontSize, std::max(size, 0))) SetVerticesDirty();
}

void TextGraphic::SetAlignment(TextAnchor a) {
    if (Assign(m_alignment, a)) SetVerticesDirty();
}

void TextGraphic::SetRichText(bool on) {
    if (Assign(m_richText, on)) SetVerticesDirty();
}

// Parses afresh, so it needs no mesh build and includes the characters of lines that truncation
// leaves out.
std::string TextGraphic::visibleText() const {
    std::string out;
    for (const auto& g : Parse(m_text, m_richText, static_cast<float>(m_fontSize))) out += g.chars;
    return out;
}

void TextGraphic::OnPopulateMesh(std::vector<UIVertex>& vertices) { PopulateTextMesh(m_text, vertices); }

void TextGraphic::PopulateTextMesh(const std::string& text, std::vector<UIVertex>& vertices) {
    // Cleared before the early return, so a text without a rectangle or font reports an empty
    // layout instead of the previous one.
    m_lines.clear();
    m_characters.clear();
    auto rt = rectTransform();
    if (!rt || !IsAlive(m_font)) return;
    const Rect r = rt->rect();
    const Color32 base = Color32::From(color());
    const auto glyphs = Parse(text, m_richText, static_cast<float>(m_fontSize));
    std::string shown;
    shown.reserve(text.size());
    for (const auto& g : glyphs) shown += g.chars;
    vertices.reserve(glyphs.size() * 4);
    m_characters.reserve(glyphs.size());
    m_font->RequestCharactersInTexture(shown, m_fontSize, m_fontStyle);

    // Lines: each a run of glyphs (its line break included), its width and its height (the
    // largest glyph).
    struct Line {
        std::size_t begin, end;
        float width = 0, height = 0;
    };
    // Starts with one line, so an empty text still has a line, as high as the font size.
    std::vector<Line> lines{{0, 0}};
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        Line& l = lines.back();
        l.end = i + 1;
        if (glyphs[i].chars == "\n") {
            // Must come before push_back, which can move the vector's storage and leave l
            // dangling; the continue keeps l from being used afterwards.
            if (l.height == 0) l.height = static_cast<float>(m_fontSize);
            lines.push_back({i + 1, i + 1});
            continue;
        }
        l.width += glyphs[i].size * m_font->WidthOf(glyphs[i].code);
        l.height = std::max(l.height, glyphs[i].size);
    }
    if (lines.back().height == 0) lines.back().height = static_cast<float>(m_fontSize);
    float total = 0;
    std::size_t kept = 0;
    for (const auto& l : lines) {
        if (m_verticalOverflow == VerticalWrapMode::Truncate && total + l.height > r.height) break;
        total += l.height;
        ++kept;
    }
    lines.resize(kept);

    const int a = static_cast<int>(m_alignment);
    // MiddleRight is 5, giving column 2 and row 1.
    const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    float top = r.y + r.height;
    // y grows upwards and top is the block's upper edge. With r.y 0, height 100 and total 28, top
    // is 64 and the block ends at 36.
    if (row == 1) top = r.y + (r.height + total) * 0.5f;
    else if (row == 2) top = r.y + total;
    for (const auto& l : lines) {
        float x = r.x;
        if (column == 1) x = r.x + (r.width - l.width) * 0.5f;
        else if (column == 2) x = r.x + r.width - l.width;
        const float bottom = top - l.height;
        m_lines.push_back({static_cast<int>(m_characters.size()), l.height, top});
        for (std::size_t i = l.begin; i < l.end; ++i) {
            const Glyph& g = glyphs[i];
            // A line break keeps an entry of zero width, so character indices stay in step with
            // the glyphs.
            const float w = g.chars == "\n" ? 0.0f : g.size * m_font->WidthOf(g.code);
            m_characters.push_back({{x, top}, w});
            // Blank glyphs add no vertices, so a vertex index divided by four is not a character
            // index.
            if (!IsBlank(g.code)) {
                const Color32 c = g.color.value_or(base);
                const float glyphTop = bottom + g.size;
                vertices.push_back({{x, glyphTop, 0}, c, {0, 1}});
                vertices.push_back({{x + w, glyphTop, 0}, c, {1, 1}});
                vertices.push_back({{x + w, bottom, 0}, c, {1, 0}});
                vertices.push_back({{x, bottom, 0}, c, {0, 0}});
            }
            x += w;
        }
        top = bottom;
    }
}

}  // namespace engine::ui

#pragma once
// UI texts. A text graphic holds its text, font, font size, style and alignment in its
// rectangle, and whether it reads rich-text tags. Its mesh has one quad per visible character
// (white space, IsBlank below, takes room but draws nothing), each character as wide as its
// font's advance and each line the font size high, in the graphic's colour or the colour of an
// enclosing <color=...> tag. A quad's corners run top-left, top-right, bottom-right,
// bottom-left. Lines break only at line breaks; with verticalOverflow Truncate the lines that do
// not fit in the rectangle's height are left out (their characters are neither drawn nor laid
// out). Each rebuild keeps the layout: the lines (first character, top, height), every laid-out
// character's cursor position (its left edge and the top of its line) and width, and their
// count. A text without a font draws and lays out nothing. Building the mesh asks the font for
// the shown characters at the text's size and style. UTF-8 is read a character at a time; a
// byte that starts no well-formed character counts as one character.
//
// Rich-text tags: <b> <i> <size=N> <color=#RRGGBB>, <color=#RRGGBBAA> or <color=name> (red,
// green, blue, white, black, yellow, cyan, magenta, grey) <material=N>, each closed by its </tag>,
// and <quad .../>. A tag that is not one of these, or not closed properly, is shown as text.
//
// Three kinds share it: Text (the plain UI text), DistanceFieldText (the signed-distance-field
// UI text) and RichMeshText (the rich-text mesh text). Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Font.h"
#include "Graphic.h"

namespace engine::ui {

// The length of the UTF-8 character at s[i] as texts count it (1 for a byte that starts no
// well-formed character), and its code point (such a byte above 0x7F reads as U+FFFD).
std::size_t Utf8CharLength(std::string_view s, std::size_t i);
char32_t Utf8Decode(std::string_view s, std::size_t i, std::size_t length);
// White space: characters a text lays out but draws no quad for.
bool IsBlank(char32_t c);

enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

struct UILineInfo {
    int startCharIdx = 0;  // index of its first character in characters()
    float height = 0;
    float topY = 0;  // local y of the line's top
};

struct UICharInfo {
    Vector2 cursorPos;  // local x of the character's left edge, local y of its line's top
    float charWidth = 0;
};

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

class TextGraphic : public Graphic {
public:
    std::string GetTypeName() const override { return "TextGraphic"; }

    const std::string& text() const { return m_text; }
    void SetText(const std::string& text);
    int fontSize() const { return m_fontSize; }
    // Sizes below 0 are stored as 0.
    void SetFontSize(int size);
    TextAnchor alignment() const { return m_alignment; }
    void SetAlignment(TextAnchor a);
    bool richText() const { return m_richText; }
    void SetRichText(bool on);
    const std::shared_ptr<Font>& font() const { return m_font; }
    void SetFont(std::shared_ptr<Font> font);
    FontStyle fontStyle() const { return m_fontStyle; }
    void SetFontStyle(FontStyle style);
    VerticalWrapMode verticalOverflow() const { return m_verticalOverflow; }
    void SetVerticalOverflow(VerticalWrapMode mode);

    // The characters shown: the text without its rich-text tags (when it reads them).
    std::string visibleText() const;

    // The layout of the last mesh built.
    const std::vector<UILineInfo>& lines() const { return m_lines; }
    const std::vector<UICharInfo>& characters() const { return m_characters; }
    int characterCount() const { return static_cast<int>(m_characters.size()); }

    // The font's glyph texture changed: an active text builds its mesh again.
    void FontTextureChanged();

protected:
    explicit TextGraphic(int fontSize) : m_fontSize(fontSize) {}
    void OnPopulateMesh(std::vector<UIVertex>& vertices) override;
    // Lays out and fills the mesh of `text` in place of the text's own (the layout is kept).
    void PopulateTextMesh(const std::string& text, std::vector<UIVertex>& vertices);

private:
    std::string m_text;
    int m_fontSize;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    bool m_richText = true;
    std::shared_ptr<Font> m_font = Font::GetDefault();
    FontStyle m_fontStyle = FontStyle::Normal;
    VerticalWrapMode m_verticalOverflow = VerticalWrapMode::Overflow;
    std::vector<UILineInfo> m_lines;
    std::vector<UICharInfo> m_characters;
};

class Text : public TextGraphic {
public:
    Text() : TextGraphic(14) {}
    std::string GetTypeName() const override { return "Text"; }
};

class DistanceFieldText : public TextGraphic {
public:
    DistanceFieldText() : TextGraphic(36) {}
    std::string GetTypeName() const override { return "DistanceFieldText"; }
};

class RichMeshText : public TextGraphic {
public:
    RichMeshText() : TextGraphic(16) {}
    std::string GetTypeName() const override { return "RichMeshText"; }
};

}  // namespace engine::ui

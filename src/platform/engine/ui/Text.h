#pragma once
// UI texts. A text graphic holds its text, font size and alignment in its rectangle, and whether
// it reads rich-text tags. Its mesh has one quad per visible character (spaces and line breaks
// take room but draw nothing), laid out on a fixed grid (each character half the font size wide,
// each line the font size high), in the graphic's colour or the colour of an enclosing
// <color=...> tag.
//
// Rich-text tags: <b> <i> <size=N> <color=#RRGGBB>, <color=#RRGGBBAA> or <color=name> (red,
// green, blue, white, black, yellow, cyan, magenta, grey) <material=N>, each closed by its </tag>,
// and <quad .../>. A tag that is not one of these, or not closed properly, is shown as text.
//
// Three kinds share it: Text (the plain UI text), DistanceFieldText (the signed-distance-field
// UI text) and RichMeshText (the rich-text mesh text). Main thread only.
#include <string>
#include <vector>

#include "Graphic.h"

namespace engine::ui {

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

    // The characters shown: the text without its rich-text tags (when it reads them).
    std::string visibleText() const;

protected:
    explicit TextGraphic(int fontSize) : m_fontSize(fontSize) {}
    void OnPopulateMesh(std::vector<UIVertex>& vertices) override;

private:
    std::string m_text;
    int m_fontSize;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    bool m_richText = true;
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

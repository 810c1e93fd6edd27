// The text widgets: links drawn in colour and tapped, underlines under laid-out lines and their
// press feedback, texts rebuilt after a font's glyph texture changed, Arabic lines shaped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/Font.h"
#include "engine/ui/UIInput.h"
#include "widgets/TextWidgets.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Fixture for the text components. Link() rebuilds at once, because the click boxes come from the
// laid-out mesh, so link tests need no frame steps; the components that work in their frame
// updates are driven through frames instead.
class TextWidgets : public ::testing::Test {
protected:
    testsupport::FrameDriver frames;
    testsupport::LogCapture log;

    // A text of 400 x 100 centred on the origin (x -200..200, y -50..50), size 20: each character
    // of the default font 10 wide, each line 20 high.
    template <class T>
    std::shared_ptr<T> Make(const std::string& name, Vector2 size = {400, 100}) {
        // The second argument gives the object a RectTransform, which the cast below relies on.
        // The size is set before the component is added.
        auto go = GameObject::Create(name, true);
        std::static_pointer_cast<RectTransform>(go->transform())->sizeDelta = size;
        return go->AddComponent<T>();
    }
    std::shared_ptr<HyperlinkText> Link(const std::string& text) {
        auto t = Make<HyperlinkText>("Link");
        t->SetFontSize(20);
        t->SetText(text);
        t->Rebuild();
        return t;
    }
    // Sends press and release straight to the component's own object, so p decides which link box
    // is hit but not which object receives the tap.
    static void Tap(const std::shared_ptr<Component>& c, Vector2 p) {
        UIInput::Press(c->gameObject(), p);
        UIInput::Release(c->gameObject(), p);
    }
};

}  // namespace

TEST_F(TextWidgets, LinksAreDrawnInColourWithIndicesOfDrawnCharactersOnly) {
    struct Case {
        const char* source;
        const char* drawn;
        // Start and end vertex of a label, the end exclusive, at 4 vertices a drawn character.
        // White space and tags have none: in the first case "ab" gives 2 x 4 = 8 and "link" adds
        // 16, which makes 24.
        std::vector<std::pair<int, int>> indices;
        std::vector<std::string> urls;
    } cases[] = {
        {"ab <a href=https://ex.am/p>link</a> end", "ab <color=#A8FF6E>link</color> end", {{8, 24}}, {"https://ex.am/p"}},
        {"<b>x</b> <a href=u>y z</a>", "<b>x</b> <color=#A8FF6E>y z</color>", {{4, 12}}, {"u"}},
        {"<a href=one>a</a> and <a href=two>bc</a>", "<color=#A8FF6E>a</color> and <color=#A8FF6E>bc</color>",
         {{0, 4}, {16, 24}}, {"one", "two"}},
        {"<a href=\"q\">it</a>", "<color=#A8FF6E>it</color>", {{0, 8}}, {"\"q\""}},  // quotes belong to it
        {"<a href=u>a\nb</a>", "<color=#A8FF6E>a\nb</color>", {{0, 8}}, {"u"}},  // a label may span lines
        {"\xC3\xA9\xE3\x80\x80<a href=u>\xC3\x9F</a>", "\xC3\xA9\xE3\x80\x80<color=#A8FF6E>\xC3\x9F</color>", {{4, 8}}, {"u"}},
        {"x <a href=u>never closed", "x <a href=u>never closed", {}, {}},
        {"<a href=a b>no</a>", "<a href=a b>no</a>", {}, {}},  // no white space in an address
        {"<a href=u><i>in</i></a>", "<color=#A8FF6E><i>in</i></color>", {{0, 8}}, {"u"}},
        {"< ><a href=u>ab</a>", "< ><color=#A8FF6E>ab</color>", {{-4, 4}}, {"u"}},  // a tag's space counts
    };
    // One component goes through all the cases, so links left over from the previous text would
    // break the size check below.
    auto t = Link("");
    for (const auto& c : cases) {
        t->SetText(c.source);
        // The rewritten string is kept apart from the text: text() still returns the source with
        // its link markup. Both are ready after SetText, without a rebuild.
        EXPECT_EQ(t->colorAddedStr, c.drawn) << c.source;
        EXPECT_EQ(t->text(), c.source);
        // An assertion that ends the test, because the loop below indexes both lists by the
        // expected count.
        ASSERT_EQ(t->hrefInfos.size(), c.indices.size()) << c.source;
        for (std::size_t i = 0; i < c.indices.size(); ++i) {
            EXPECT_EQ(t->hrefInfos[i].startIndex, c.indices[i].first) << c.source;
            EXPECT_EQ(t->hrefInfos[i].endIndex, c.indices[i].second) << c.source;
            EXPECT_EQ(t->hrefInfos[i].linkUrl, c.urls[i]) << c.source;
        }
        t->Rebuild();  // boxes only where vertices are
        // One box for each 4 vertices of the label. A negative start counts from 0, so the case
        // with -4 and 4 expects (4 - 0) / 4 = 1 box.
        for (const auto& info : t->hrefInfos)
            EXPECT_EQ(static_cast<int>(info.clickAreas.size()), (info.endIndex - std::max(info.startIndex, 0)) / 4) << c.source;
    }
}

TEST_F(TextWidgets, ATappedLabelRaisesItsAddressOnceAndOpensIt) {
    auto t = Link("ab <a href=https://ex.am/p>link</a> end");
    ASSERT_EQ(t->hrefInfos.size(), 1u);
    const auto& boxes = t->hrefInfos[0].clickAreas;
    ASSERT_EQ(boxes.size(), 4u);
    // The line starts at x -200 and the three characters before the label take 10 each, the space
    // included, which gives -170. Unlike the vertex indices, positions do count white space.
    EXPECT_EQ(boxes[0].xMin, -170);  // after "ab "
    EXPECT_EQ(boxes[0].xMax, -160);
    EXPECT_EQ(boxes[0].yMax, 50);
    EXPECT_EQ(boxes[0].yMin, 30);
    // The label is drawn in its colour.
    const auto& mesh = t->mesh();
    // A character has 6 triangle indices, and the space has none, so index 12 is the first one of
    // the third drawn character, the 'l' after "ab".
    EXPECT_EQ(mesh[static_cast<std::size_t>(t->triangles()[12])].color, (Color32{0xA8, 0xFF, 0x6E, 255}));

    std::vector<std::string> heard;
    t->onHrefClick()->AddListener([&](std::string url) { heard.push_back(url); });
    // The 'i' covers x -160 to -150. The next tap, at -160, lies on the border it shares with 'l'
    // and so belongs to neither box.
    Tap(t, {-155, 40});  // inside the 'i'
    EXPECT_EQ(heard, (std::vector<std::string>{"https://ex.am/p"}));
    EXPECT_EQ(Application::openedURLs(), (std::vector<std::string>{"https://ex.am/p"}));
    Tap(t, {-160, 40});  // on the edge between two letters: the test is strict
    Tap(t, {-185, 40});  // on "ab"
    EXPECT_EQ(heard.size(), 1u);

    // Disabled, the event still fires but the address is not opened.
    t->SetEnabled(false);
    // Calls the handler directly instead of through Tap, so the click arrives whatever the input
    // does with a disabled component. The event position picks the same 'i' as before.
    t->OnPointerClick([] {
        auto e = std::make_shared<PointerEventData>();
        e->position = {-155, 40};
        return e;
    }());
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(Application::openedURLs().size(), 1u);
}

TEST_F(TextWidgets, EachLinkFiresOnceForItsOwnBoxesAndOverlappingLinksBoth) {
    auto t = Link("<a href=one>ab</a> <a href=two>cd</a>");
    std::vector<std::string> heard;
    t->onHrefClick()->AddListener([&](std::string url) { heard.push_back(url); });
    // "ab" and the space end at x -170, so 'c' covers -170 to -160.
    Tap(t, {-165, 40});  // the 'c'
    EXPECT_EQ(heard, (std::vector<std::string>{"two"}));

    heard.clear();
    // Boxes written by hand replace the laid-out ones and stay, as nothing rebuilds the text
    // before the tap. The point (7, 7) lies in both boxes of the first link, which must still fire
    // once, and in the box of the second.
    t->hrefInfos[0].clickAreas = {{0, 10, 0, 10}, {0, 10, 0, 10}};
    t->hrefInfos[1].clickAreas = {{5, 15, 5, 15}};
    Tap(t, {7, 7});
    EXPECT_EQ(heard, (std::vector<std::string>{"one", "two"}));
}

TEST_F(TextWidgets, ALinkBeyondTheDrawnVerticesGetsNoBoxes) {
    // A height of 30 holds one line of 20, not two, so truncation drops the second line and its
    // vertices.
    auto t = Make<HyperlinkText>("Cut", {400, 30});
    t->SetFontSize(20);
    t->SetVerticalOverflow(VerticalWrapMode::Truncate);
    t->SetText("first <a href=a>x</a>\n<a href=b>gone</a>");
    t->Rebuild();
    // Both links are still listed, since they are found in the string and not in the layout. The
    // second one's vertex range lies past the end of the mesh and must not be read.
    ASSERT_EQ(t->hrefInfos.size(), 2u);
    EXPECT_EQ(t->hrefInfos[0].clickAreas.size(), 1u);
    EXPECT_TRUE(t->hrefInfos[1].clickAreas.empty());
}

TEST_F(TextWidgets, LongAndMalformedTextsRewriteWithoutOverflow) {
    std::string label(100000, 'x');
    auto t = Link("<a href=u>" + label + "</a>");
    ASSERT_EQ(t->hrefInfos.size(), 1u);
    // 100000 characters at 4 vertices each.
    EXPECT_EQ(t->hrefInfos[0].endIndex, 400000);
    std::string many;
    // 5000 opening tags without a closing one: a matcher that looks for the end from every opening
    // has the most work here, and the text must come back unchanged.
    for (int i = 0; i < 5000; ++i) many += "<a href=u>open ";
    t->SetText(many);
    EXPECT_EQ(t->colorAddedStr, many);
    EXPECT_EQ(log.Count(LogType::Error), 0);  // no matching limit was reached
    // The link markup itself is complete, but its label is a lead byte without its continuation
    // byte. The whole text is left as it is.
    t->SetText("bad \xFF\xFE <a href=u>\xC3</a> tail");  // bytes that are no UTF-8 never match
    EXPECT_EQ(t->hrefInfos.size(), 0u);
    EXPECT_EQ(t->colorAddedStr, t->text());
}

// ---- LinkText -------------------------------------------------------------------------

namespace {
// Makes widths easy to tell apart: 'a' is 1.5 times the font size, 30 at size 20, and the line
// break adds nothing to a measured length.
std::shared_ptr<Font> WideFont() {
    auto font = std::make_shared<Font>("Wide");
    font->SetCharacterWidth(U'a', 1.5f);
    font->SetCharacterWidth(U'\n', 0);
    return font;
}
}  // namespace

TEST_F(TextWidgets, UnderlinesFollowTheLinesAndShareTheMeasuredLength) {
    struct Case {
        int fontSize, height;
    } cases[] = {{28, 2}, {9, 1}, {20, 2}};
    for (const auto& c : cases) {
        auto text = Make<Text>("Title");
        text->SetFont(WideFont());
        text->SetFontSize(c.fontSize);
        text->SetText("aaaaa\naaaaa");
        auto link = text->gameObject()->AddComponent<LinkText>();
        frames.Steps(2);
        ASSERT_EQ(link->_lines.size(), 2u) << c.fontSize;
        // Widths are rounded per character before they are added: at size 9, 13.5 becomes 14 and
        // ten characters make 140, not 135.
        EXPECT_EQ(link->text_length, static_cast<int>(10 * std::lround(1.5 * c.fontSize)));
        for (int i = 0; i < 2; ++i) {
            const auto& image = link->_lines[static_cast<std::size_t>(i)];
            EXPECT_EQ(image->gameObject()->GetName(), "underline" + std::to_string(i));
            EXPECT_EQ(image->gameObject()->transform()->parent(), text->transform());
            // The measured length is divided evenly among the lines, so both underlines get the
            // same rectangle width, 300 / 2 = 150 at size 20, even where their textures differ in
            // width.
            EXPECT_EQ(image->rectTransform()->sizeDelta.x, static_cast<float>(link->text_length / 2));
            EXPECT_EQ(image->sprite()->texture()->height(), c.height) << c.fontSize;
        }
        if (c.fontSize == 20) {
            EXPECT_EQ(link->text_length, 300);
            EXPECT_EQ(link->_lines[0]->rectTransform()->sizeDelta.x, 150);
            EXPECT_EQ(link->_lines[0]->sprite()->texture()->width(), 150);  // the first line, to its break
            // Five characters of 30, with the last one starting at 4 x 30 = 120.
            EXPECT_EQ(link->_lines[1]->sprite()->texture()->width(), 120);  // to the last character's start
            // The rectangle's top is at 50 and two lines of 20 end 40 below it, so the second
            // underline sits at y 10.
            EXPECT_EQ(link->_lines[1]->rectTransform()->anchoredPosition().y, 50 - 40);
        }
        GameObject::DestroyImmediate(text->gameObject());
    }
}

TEST_F(TextWidgets, UnderlinesRebuildWhenTheCharacterCountChanges) {
    auto text = Make<Text>("Title");
    text->SetFontSize(20);
    text->SetAlignment(TextAnchor::UpperRight);
    text->SetText("ab\ncd");
    auto link = text->gameObject()->AddComponent<LinkText>();
    frames.Steps(2);
    ASSERT_EQ(link->_lines.size(), 2u);
    // A copy of the pointer, not a reference into _lines, so that it still names the old underline
    // after the list has been rebuilt.
    const auto first = link->_lines[0];
    EXPECT_EQ(first->rectTransform()->pivot.x, 1);
    EXPECT_EQ(first->rectTransform()->pivot.y, 1);
    // The right-aligned line is 20 wide and starts at x 180. With the pivot at its right end, the
    // underline is placed at 200, the edge of the rectangle.
    EXPECT_EQ(first->rectTransform()->anchoredPosition().x, 180 + 20);  // right: x plus the width
    frames.Steps(2);
    EXPECT_EQ(link->_lines[0], first);  // same count, same underlines

    // The character count goes from 5 to 8, which triggers the rebuild.
    text->SetText("ab\ncd\nef");
    frames.Steps(2);
    ASSERT_EQ(link->_lines.size(), 3u);
    EXPECT_FALSE(IsAlive(first));
    // Three children and no more: the two old underlines are gone from the hierarchy, not just
    // from the list.
    EXPECT_EQ(text->transform()->children().size(), 3u);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetText("abc");
    frames.Steps(2);
    ASSERT_EQ(link->_lines.size(), 1u);
    EXPECT_EQ(link->_lines[0]->rectTransform()->anchoredPosition().x, 0);  // centre: 0
}

TEST_F(TextWidgets, PressingDimsTheUnderlinesAndReleasingRestoresThemExactly) {
    auto text = Make<Text>("Title");
    text->SetColor({1, 0.5f, 0, 0.5f});
    text->SetText("tap me");
    auto link = text->gameObject()->AddComponent<LinkText>();
    frames.Steps(2);
    ASSERT_EQ(link->_lines.size(), 1u);
    const auto& texture = link->_lines[0]->sprite()->texture();
    // A copy of the bytes, since pressing changes the pixels. Byte 3 is the alpha of the first
    // pixel, 0.5 stored as 128.
    const auto before = texture->GetRawTextureData();
    EXPECT_EQ(before[3], 128);
    // Several rounds, so that a small loss in each press and release would add up and show.
    for (int round = 0; round < 3; ++round) {
        UIInput::Press(text->gameObject(), {0, 0});
        // The pressed alpha replaces the text's own instead of multiplying it: 0.35 x 255 rounds
        // to 89, while 0.5 x 0.35 would give about 45. Red stays at 255.
        EXPECT_EQ(texture->GetRawTextureData()[3], 89);  // 0.35 of 255
        EXPECT_EQ(texture->GetRawTextureData()[0], 255);
        UIInput::Release(text->gameObject(), {0, 0});
        EXPECT_EQ(texture->GetRawTextureData(), before);
    }
}

TEST_F(TextWidgets, ALinkTextWithoutATextStopsAtStart) {
    auto go = GameObject::Create("Bare", true);
    go->AddComponent<LinkText>();
    frames.Steps(3);
    EXPECT_TRUE(log.Has(LogType::Error, "LinkText: \"Bare\" has no Text"));
    // Three frames but a single error, so the component does not go on trying.
    EXPECT_EQ(log.Count(LogType::Error), 1);
}

// ---- UIFontDirty ----------------------------------------------------------------------

TEST_F(TextWidgets, TextsOfEveryFontNoticedInAFrameRebuildOnce) {
    // A and B get notices below; C gets none and shows that texts of other fonts are left alone.
    auto fontA = std::make_shared<Font>("A"), fontB = std::make_shared<Font>("B"), fontC = std::make_shared<Font>("C");
    auto watcher = GameObject::Create("Watcher")->AddComponent<UIFontDirty>();
    std::vector<std::shared_ptr<Text>> texts;
    for (const auto& f : {fontA, fontB, fontC}) {
        auto t = Make<Text>("T" + f->GetName());
        t->SetFont(f);
        t->SetText("abc");
        texts.push_back(t);
    }
    frames.Step();
    // Counts are taken after the first step so that the builds of newly made texts are not
    // mistaken for the watcher's.
    std::vector<int> builds;
    for (const auto& t : texts) builds.push_back(t->rebuildCount());

    // The notice reaches the watcher at once, but the rebuild waits for the next step. dirtyFont
    // holds just the latest font, so B overwrites A there although the texts of both must be
    // rebuilt.
    Font::RaiseTextureRebuilt(fontA);
    Font::RaiseTextureRebuilt(fontB);  // the last notice of the frame; A's texts still rebuild
    EXPECT_TRUE(watcher->isDirty);
    EXPECT_EQ(watcher->dirtyFont, fontB);
    frames.Step();
    EXPECT_FALSE(watcher->isDirty);
    EXPECT_EQ(watcher->dirtyFont, nullptr);
    EXPECT_EQ(texts[0]->rebuildCount(), builds[0] + 1);
    EXPECT_EQ(texts[1]->rebuildCount(), builds[1] + 1);
    EXPECT_EQ(texts[2]->rebuildCount(), builds[2]);
    frames.Step();
    EXPECT_EQ(texts[0]->rebuildCount(), builds[0] + 1);  // once

    // Notices are raised through a static function, so a destroyed watcher has to be off its list
    // of listeners by now.
    GameObject::DestroyImmediate(watcher->gameObject());
    Font::RaiseTextureRebuilt(fontA);  // no one listens now
    frames.Step();
    EXPECT_EQ(texts[0]->rebuildCount(), builds[0] + 1);
}

// ---- Arabic ---------------------------------------------------------------------------

TEST_F(TextWidgets, ArabicTextIsShapedWrappedAndPutRightToLeft) {
    const auto& font = *Font::GetDefault();
    // "marhaba": meem, reh, hah, beh, alef in their joining forms, shown right to left.
    EXPECT_EQ(Orv::ShapeArabicLines("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", 1000, font, 20),
              "\xEF\xBA\x8E\xEF\xBA\x92\xEF\xBA\xA3\xEF\xBA\xAE\xEF\xBB\xA3");
    // At size 20 a glyph is 10 wide: "hello," takes 60 and fits into 65, while the whole text
    // would need 130. The space at the break is dropped. In the case with digits, the first letter
    // does not join the one after it, so the second takes its initial form, and the line is shown
    // from the right with "123" at its left end.
    struct Case {
        const char* text;
        float width;
        const char* shown;
    } cases[] = {
        {"", 100, ""},
        {"hello, world.", 1000, "hello, world."},
        {"hello, world.", 65, "hello,\nworld."},     // wrapped at the space, each line still left to right
        {"abc", 0, "a\nb\nc"},                       // below one glyph: one glyph a line
        {"ab\n\ncd", 1000, "ab\n\ncd"},              // line breaks stay
        {"\xD8\xB1\xD9\x82\xD9\x85 123", 1000, "123 \xEF\xBB\xA2\xEF\xBB\x97\xEF\xBA\xAD"},  // Latin digits kept
        {"\xD8\xB1 \xD8\xB1", 10, "\xEF\xBA\xAD\n\xEF\xBA\xAD"},  // two words, a line each
        {"(\xD8\xB1)", 1000, "(\xEF\xBA\xAD)"},      // brackets mirrored in right-to-left order
    };
    for (const auto& c : cases) EXPECT_EQ(Orv::ShapeArabicLines(c.text, c.width, font, 20), c.shown) << c.text;
}

TEST_F(TextWidgets, ArabicLineCorrectShapesItsTextOnceAndReportsWhatItLacks) {
    auto text = Make<Text>("Arabic", {1000, 100});
    text->SetFontSize(20);
    text->SetText("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7");
    // The component sits on an object of its own and is handed its text before the first step, the
    // one in which it does the shaping.
    auto fix = GameObject::Create("Fix")->AddComponent<Orv::ArabicLineCorrect>();
    fix->Text = text;
    frames.Step();
    EXPECT_EQ(text->text(), "\xEF\xBA\x8E\xEF\xBA\x92\xEF\xBA\xA3\xEF\xBA\xAE\xEF\xBB\xA3");
    // A new unshaped letter after the first pass: it would come back as a presentation form if the
    // component ran again.
    text->SetText("\xD8\xB1");
    frames.Steps(2);
    EXPECT_EQ(text->text(), "\xD8\xB1");  // once

    GameObject::Create("Lacking")->AddComponent<Orv::ArabicLineCorrect>();
    frames.Steps(2);
    EXPECT_TRUE(log.Has(LogType::Error, "ArabicLineCorrect: \"Lacking\" has no Text"));

    // The byte FF never occurs in UTF-8, so the conversion fails and the input is returned
    // unchanged, with a log line to say so.
    EXPECT_EQ(Orv::ShapeArabicLines("bad \xFF", 100, *Font::GetDefault(), 20), "bad \xFF");
    EXPECT_TRUE(log.Contains("ArabicLineCorrect: UTF-8 to UTF-16: U_INVALID_CHAR_FOUND; the text stays as it was"));
}

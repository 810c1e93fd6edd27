// Texts' layout and fonts: quad corners, the layout kept with each rebuild, advances from the
// font, white space, truncation, glyph requests, the glyph-texture notice, the dirty-marking
// hook, meshes of another string; and the address opener's record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;

namespace {

class TextLayout : public ::testing::Test {
protected:
    testsupport::FrameDriver frames;

    template <class T = Text>
    std::shared_ptr<T> Make(const std::string& text, Vector2 size = {200, 100}) {
        auto go = GameObject::Create("Label", true);
        std::static_pointer_cast<RectTransform>(go->transform())->sizeDelta = size;
        auto t = go->AddComponent<T>();
        t->SetFontSize(20);
        t->SetText(text);
        return t;
    }
};

// Counts the marking and draws another string than its own.
class EchoText : public Text {
public:
    int marks = 0;
    std::string drawn = "xyz";
    void SetVerticesDirty() override {
        Text::SetVerticesDirty();
        ++marks;
    }

protected:
    void OnPopulateMesh(std::vector<UIVertex>& v) override { PopulateTextMesh(drawn, v); }
};

}  // namespace

TEST_F(TextLayout, QuadsRunFromTheTopLeftClockwiseAndTheLayoutIsKept) {
    auto t = Make("ab\ncd");  // 200 x 100 centred on the origin: x -100..100, y -50..50
    t->Rebuild();
    const auto& m = t->mesh();
    ASSERT_EQ(m.size(), 16u);  // four quads
    ASSERT_EQ(t->triangles().size(), 24u);
    // The first quad's corners as the rebuild kept them (triangles 0 1 2 and 2 3 0).
    const auto corner = [&](int k) { return m[static_cast<std::size_t>(t->triangles()[static_cast<std::size_t>(k)])].position; };
    EXPECT_EQ(corner(0).x, -100);  // top-left
    EXPECT_EQ(corner(0).y, 50);
    EXPECT_EQ(corner(1).x, -90);  // top-right
    EXPECT_EQ(corner(1).y, 50);
    EXPECT_EQ(corner(2).x, -90);  // bottom-right
    EXPECT_EQ(corner(2).y, 30);
    EXPECT_EQ(corner(4).x, -100);  // bottom-left
    EXPECT_EQ(corner(4).y, 30);

    ASSERT_EQ(t->lines().size(), 2u);
    EXPECT_EQ(t->lines()[0].startCharIdx, 0);
    EXPECT_EQ(t->lines()[1].startCharIdx, 3);  // the line break belongs to the first line
    EXPECT_EQ(t->lines()[1].topY, 30);
    EXPECT_EQ(t->lines()[1].height, 20);
    ASSERT_EQ(t->characterCount(), 5);
    EXPECT_EQ(t->characters()[1].cursorPos.x, -90);
    EXPECT_EQ(t->characters()[2].cursorPos.x, -80);  // the break sits at the line's end
    EXPECT_EQ(t->characters()[3].cursorPos.x, -100);
    EXPECT_EQ(t->characters()[3].cursorPos.y, 30);
}

TEST_F(TextLayout, AdvancesComeFromTheFontAndWhiteSpaceDrawsNothing) {
    auto font = std::make_shared<Font>("Narrow");
    font->SetCharacterWidth(U'i', 0.25f);
    font->SetCharacterWidth(U'W', 1.0f);
    auto t = Make("iW i");
    t->SetFont(font);
    t->Rebuild();
    ASSERT_EQ(t->characterCount(), 4);
    EXPECT_EQ(t->characters()[1].cursorPos.x, -95);  // after 5 px of 'i'
    EXPECT_EQ(t->characters()[2].cursorPos.x, -75);  // after 20 px of 'W'
    EXPECT_EQ(t->characters()[1].charWidth, 20);
    EXPECT_EQ(t->mesh().size(), 12u);  // three quads: the space draws none

    // Every kind of white space takes room and draws nothing; other characters, a byte that
    // starts no character among them, draw one quad each.
    struct Case {
        const char* text;
        int characters, quads;
    } cases[] = {
        {"a\tb", 3, 2},          {"a\xC2\xA0" "b", 3, 2},       {"a\xE3\x80\x80" "b", 3, 2},
        {"a\xE2\x80\x83" "b", 3, 2}, {"\xD8\xB3\xD9\x84", 2, 2}, {"a\xFF" "b", 3, 3},
        {"\xE2\x82", 2, 2},      {"\xF0\x9F\x98\x80", 1, 1},    {"", 0, 0},
    };
    for (const auto& c : cases) {
        t->SetFont(Font::GetDefault());
        t->SetText(c.text);
        t->Rebuild();
        EXPECT_EQ(t->characterCount(), c.characters) << c.text;
        EXPECT_EQ(t->mesh().size(), static_cast<std::size_t>(c.quads) * 4) << c.text;
    }
}

TEST_F(TextLayout, TruncationLeavesOutTheLinesThatDoNotFit) {
    auto t = Make("one\ntwo\nthree", {200, 45});
    t->Rebuild();
    EXPECT_EQ(t->lines().size(), 3u);  // overflow by default
    t->SetVerticalOverflow(VerticalWrapMode::Truncate);
    t->Rebuild();
    ASSERT_EQ(t->lines().size(), 2u);
    EXPECT_EQ(t->characterCount(), 8);
    EXPECT_EQ(t->mesh().size(), 6u * 4);
    t->SetFont(nullptr);
    t->Rebuild();
    EXPECT_TRUE(t->mesh().empty());
    EXPECT_EQ(t->characterCount(), 0);
}

TEST_F(TextLayout, FontsGiveCharacterInformationOnlyForRequestedGlyphs) {
    Font font("Body");
    CharacterInfo info;
    EXPECT_FALSE(font.GetCharacterInfo(U'a', info, 28));
    font.RequestCharactersInTexture("ab\xD8\xB3", 28, FontStyle::Bold);
    EXPECT_FALSE(font.GetCharacterInfo(U'a', info, 28));  // the plain style was not asked for
    EXPECT_TRUE(font.GetCharacterInfo(U'a', info, 28, FontStyle::Bold));
    EXPECT_EQ(info.advance, 14);
    EXPECT_TRUE(font.GetCharacterInfo(U'\u0633', info, 28, FontStyle::Bold));
    EXPECT_FALSE(font.GetCharacterInfo(U'a', info, 27, FontStyle::Bold));
    font.RequestCharactersInTexture("a");  // size 0: the font's own
    EXPECT_TRUE(font.GetCharacterInfo(U'a', info, 14));
    EXPECT_EQ(info.advance, 7);

    // A text asks for its shown characters at its size and style as it builds.
    auto t = Make("<b>Hi</b>");
    t->SetFontStyle(FontStyle::Italic);
    t->Rebuild();
    EXPECT_TRUE(Font::GetDefault()->GetCharacterInfo(U'H', info, 20, FontStyle::Italic));
    EXPECT_FALSE(Font::GetDefault()->GetCharacterInfo(U'<', info, 20, FontStyle::Italic));
}

TEST_F(TextLayout, TheTextureNoticeReachesSubscribersAndTextsRebuildWhenTold) {
    std::vector<std::string> heard;
    const auto token = Font::AddTextureRebuiltHandler([&](const std::shared_ptr<Font>& f) { heard.push_back(f->GetName()); });
    auto other = std::make_shared<Font>("Other");
    Font::RaiseTextureRebuilt(Font::GetDefault());
    Font::RaiseTextureRebuilt(other);
    Font::RemoveTextureRebuiltHandler(token);
    Font::RaiseTextureRebuilt(other);
    EXPECT_EQ(heard, (std::vector<std::string>{"Default", "Other"}));

    auto t = Make("abc");
    frames.Step();
    const int builds = t->rebuildCount();
    Font::RaiseTextureRebuilt(Font::GetDefault());
    frames.Step();
    EXPECT_EQ(t->rebuildCount(), builds);  // the notice alone changes nothing
    t->FontTextureChanged();
    frames.Step();
    EXPECT_EQ(t->rebuildCount(), builds + 1);
    t->gameObject()->SetActive(false);
    t->FontTextureChanged();
    EXPECT_FALSE(t->verticesDirty());  // an inactive text is left alone
}

TEST_F(TextLayout, KindsOfTextHookTheMarkingAndDrawAnotherString) {
    auto t = Make<EchoText>("hello");
    const int marks = t->marks;
    EXPECT_GT(marks, 0);  // enabling and setting the text marked it
    t->SetColor({1, 0, 0, 1});
    EXPECT_EQ(t->marks, marks + 1);
    t->Rebuild();
    EXPECT_EQ(t->characterCount(), 3);  // "xyz", not the text
    EXPECT_EQ(t->text(), "hello");
}

TEST(AddressOpener, RecordsAndLogsWhatItOpens) {
    testsupport::LogCapture log;
    Application::OpenURL("https://example.com/a?b=\"c\"");
    Application::OpenURL("mailto:help@example.com");
    EXPECT_EQ(Application::openedURLs(),
              (std::vector<std::string>{"https://example.com/a?b=\"c\"", "mailto:help@example.com"}));
    EXPECT_TRUE(log.Has(LogType::Log, "Application.OpenURL: mailto:help@example.com"));
}

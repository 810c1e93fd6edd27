// The long press with repeats, the grey switch and the text fade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameDriver.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIInput.h"
#include "widgets/DoRichTextFade.h"
#include "widgets/Grey.h"
#include "widgets/UILongTouch.h"
#include "widgets/WidgetTypes.h"

using namespace Orv;

namespace {

// Records each event with the game time it came at.
class Recorder : public UILongTouchDelegate {
public:
    std::vector<std::string> events;
    void OnLongClickExectute(const std::shared_ptr<engine::GameObject>& go) override { Note("repeat", go); }
    void OnLongClickEnter(const std::shared_ptr<engine::GameObject>& go) override { Note("enter", go); }
    void OnLongClickExit(const std::shared_ptr<engine::GameObject>& go, int32_t cnt) override {
        Note("exit " + std::to_string(cnt), go);
    }
    void Note(const std::string& what, const std::shared_ptr<engine::GameObject>& go) {
        char at[32];
        std::snprintf(at, sizeof at, "%.2f", engine::Time::time());
        // Two decimals hide the rounding error that builds up from adding 0.1f frame after frame.
        // A null or unexpected object adds a suffix, so the plain string comparisons in the tests
        // also check which object was passed.
        events.push_back(what + "@" + at + (go && go->GetName() == "Hold" ? "" : " (wrong object)"));
    }
};

class LongTouch : public ::testing::Test {
protected:
    void SetUp() override {
        touch = engine::GameObject::Create("Hold", true)->AddComponent<UILongTouch>();
        // The fixture keeps its own reference, so the recorded events stay readable after the
        // delegate is cleared.
        recorder = std::make_shared<Recorder>();
        touch->SetDelegate(recorder);
    }
    // Holds for `seconds` in 0.1 s frames, then releases (the release's exit included).
    void Hold(int frames) {
        // A null event is enough, since the handlers are called directly rather than through UI
        // input.
        touch->OnPointerDown(nullptr);
        driver.Steps(frames, 0.1f);
        touch->OnPointerUp(nullptr);
        // Both up and exit are sent, yet the tests expect a single exit event per hold: the second
        // call must report nothing once the press has ended.
        touch->OnPointerExit(nullptr);
    }
    testsupport::FrameDriver driver;
    std::shared_ptr<UILongTouch> touch;
    std::shared_ptr<Recorder> recorder;
};

}  // namespace

TEST_F(LongTouch, AHeldPressEntersThenRepeatsAfterTheStartTime) {
    EXPECT_FLOAT_EQ(touch->longPressTime, 0.5f);
    EXPECT_FLOAT_EQ(touch->pressInterval, 0.2f);
    EXPECT_FLOAT_EQ(touch->startLongPressTime, 1.0f);
    driver.Steps(1, 0.1f);
    // The press starts at 0.1 rather than 0, so the expected times show that timing counts from
    // the press and not from the start of the game clock.
    const float t0 = engine::Time::time();
    Hold(20);
    ASSERT_NEAR(t0, 0.1f, 1e-4);
    // Enter comes at 0.1 + 0.5 = 0.60. The first repeat comes one interval after the start time,
    // 0.1 + 1.0 + 0.2 = 1.30, and the others follow 0.2 apart. The exit count is 1 despite five
    // repeats, because it counts long presses and not repeats.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"enter@0.60", "repeat@1.30", "repeat@1.50", "repeat@1.70",
                                                           "repeat@1.90", "repeat@2.10", "exit 1@2.10"}));
}

TEST_F(LongTouch, ATapOnlyExitsWithTheCountSoFar) {
    Hold(3);
    // Three frames make 0.3 s, short of the 0.5 s threshold, so there is no enter and the count
    // stays 0.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"exit 0@0.30"}));
    recorder->events.clear();
    Hold(7);
    Hold(2);
    // The seven-frame hold gives an enter and an exit, and the two-frame tap gives only an exit.
    // That last exit still says 1, because the count carries over from one press to the next.
    ASSERT_EQ(recorder->events.size(), 3u);
    EXPECT_EQ(recorder->events.back(), "exit 1@1.20");
    // No delegate: the press is still timed and counted.
    touch->SetDelegate(nullptr);
    // 0.6 s passes the threshold, which raises the count from 1 to 2.
    Hold(6);
    EXPECT_EQ(touch->count(), 2);
}

TEST_F(LongTouch, PointerInputReachesTheHandlers) {
    engine::ui::UIInput::Press(touch->gameObject());
    EXPECT_TRUE(touch->isRunning());
    engine::ui::UIInput::Release(touch->gameObject());
    // The flag is checked after both release and exit, so this test does not tell which of them
    // stops the timing.
    touch->OnPointerExit(nullptr);
    EXPECT_FALSE(touch->isRunning());
}

TEST(GreySwitch, PutsTheGreyMaterialOnTheImagesFoundAtWakeAndTakesItOff) {
    testsupport::FrameDriver driver;
    auto root = engine::GameObject::Create("Panel", true);
    auto own = root->AddComponent<engine::ui::Image>();
    auto child = engine::CreateChild(root, "Icon", true)->AddComponent<engine::ui::Image>();
    auto grey = root->AddComponent<Grey>();
    auto later = engine::CreateChild(root, "Later", true)->AddComponent<engine::ui::Image>();
    grey->SetGrey(true);  // no grey material: only the flag
    EXPECT_TRUE(grey->isGrey());
    EXPECT_EQ(own->material(), nullptr);
    auto mat = std::make_shared<engine::Material>("UI/Grey");
    grey->greyMats = mat;
    // The flag is already true from the earlier call, so SetGrey must not return early on an
    // unchanged flag, or the new material would never be applied.
    grey->SetGrey(true);
    EXPECT_EQ(own->material(), mat);
    EXPECT_EQ(child->material(), mat);
    EXPECT_EQ(later->material(), nullptr);  // not there when the component woke
    grey->SetGrey(false);
    EXPECT_FALSE(grey->isGrey());
    EXPECT_EQ(child->material(), nullptr);
}

TEST(RichTextFade, VertexAlphaIsAlphaTimes255Truncated) {
    testsupport::FrameDriver driver;
    auto text = engine::GameObject::Create("Label", true)->AddComponent<engine::ui::Text>();
    text->SetText("ab");
    auto fade = text->gameObject()->AddComponent<DoRichTextFade>();
    EXPECT_FLOAT_EQ(fade->Alpha(), 1);
    text->Rebuild();
    for (const auto& v : text->mesh()) EXPECT_EQ(v.color.a, 255);
    // 0.5 gives 127.5 and so 127; 0.999 gives 254.745 and so 254, where rounding would give 255.
    // Values outside 0 to 1 are clamped: 1.5 ends as 255 and -1 as 0.
    for (auto [alpha, expected] : std::vector<std::pair<float, int>>{{0.5f, 127}, {0.999f, 254}, {0, 0}, {1.5f, 255}, {-1, 0}}) {
        fade->SetAlpha(alpha);
        // SetAlpha only marks the vertices dirty; the mesh shows the new alpha after Rebuild.
        EXPECT_TRUE(text->verticesDirty());
        text->Rebuild();
        // An empty mesh would let the loop below pass without checking anything.
        ASSERT_FALSE(text->mesh().empty());
        for (const auto& v : text->mesh()) EXPECT_EQ(v.color.a, expected) << alpha;
    }
}

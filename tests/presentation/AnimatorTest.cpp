// The animator stand-in and the animator control over it: controller documents, triggers,
// state time, animation events, the show/hide guard and the end-of-play report.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "presentation/AnimatorCtrl.h"

namespace {

using nlohmann::json;

// A panel: "Idle" by default, "Show" (0.5 s) on the trigger Show, "Hide" (0.25 s) on Hide from
// any state, and a looping "Spin" of 0.2 s on a second layer.
json PanelController() {
    // Show has events at 0, in the middle and at exactly its length, so both ends of the allowed
    // range are used. Flash has length 0 and is at its end as soon as it is entered.
    return json::parse(R"({"layers": [
      {"name": "Base", "defaultState": "Idle",
       "states": [
         {"name": "Idle", "length": 1, "loop": true},
         {"name": "Show", "length": 0.5, "events": [
            {"time": 0, "message": "OnShowStartEvent"},
            {"time": 0.25, "message": "EventCallFunc", "text": "mid"},
            {"time": 0.5, "message": "OnShowEndEvent"}]},
         {"name": "Hide", "length": 0.25, "events": [{"time": 0.25, "message": "OnHideEndEvent"}]},
         {"name": "Flash", "length": 0}],
       "transitions": [{"from": "Idle", "trigger": "Show", "to": "Show"}, {"trigger": "Hide", "to": "Hide"}]},
      {"name": "Extra", "states": [{"name": "Rest", "length": 1}, {"name": "Spin", "length": 0.2, "loop": true,
         "events": [{"time": 0.1, "message": "EventCallFunc", "text": "tick"}]}]}
    ]})");
}

// The parser's error text is printed when a document is refused, so a mistake in a test's
// controller shows its cause.
std::shared_ptr<engine::AnimatorController> Controller(const json& doc = PanelController()) {
    std::string error;
    auto c = engine::AnimatorController::FromJson(doc, error);
    EXPECT_TRUE(c) << error;
    return c;
}

// The state lengths are whole multiples of this step: Show takes 10 frames, Hide 5 and one pass of
// Spin 4.
constexpr float kDt = 0.05f;

// Each callback of the control writes one line to the log, so a test can check which reports came,
// how often and in what order.
class AnimatorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        go = engine::GameObject::Create("Panel", true);
        animator = go->AddComponent<engine::Animator>();
        animator->SetController(Controller());
        ctrl = go->AddComponent<AnimatorCtrl>();
        ctrl->OnShowStart = AnimatorCtrl::OnShowStartDelegate::FromFunction([this] { log.push_back("show start"); });
        ctrl->OnShowEnd = AnimatorCtrl::OnShowEndDelegate::FromFunction([this] { log.push_back("show end"); });
        ctrl->OnHideEnd = AnimatorCtrl::OnHideEndDelegate::FromFunction([this] { log.push_back("hide end"); });
        ctrl->OnEventCall = AnimatorCtrl::OnEventCallDelegate::FromFunction(
            [this](std::optional<std::string> t) { log.push_back("event " + t.value_or("<null>")); });
        // The line is written before the hook runs, so a report is counted even when the hook
        // throws.
        ctrl->OnPlayEnd = AnimatorCtrl::OnPlayEndDelegate::FromFunction([this] {
            log.push_back("play end");
            if (onPlayEnd) onPlayEnd();
        });
        driver.Step(kDt);  // starts
        // Whatever the starting frame reported is dropped, so each test begins with an empty log.
        log.clear();
    }
    // Frames until the log holds `entry` (at most n), giving how many frames it took.
    int FramesUntil(const std::string& entry, int n = 100) {
        // A frame is stepped before the log is searched, so an entry that was there already gives
        // 1. The log is not cleared here; the caller has to start without the entry for the number
        // to mean anything.
        for (int i = 1; i <= n; ++i) {
            driver.Step(kDt);
            if (std::find(log.begin(), log.end(), entry) != log.end()) return i;
        }
        // A negative result makes a wait that ran out fail the callers' checks for a frame count
        // above 0.
        return -1;
    }
    int Count(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }

    testsupport::FrameDriver driver;
    std::shared_ptr<engine::GameObject> go;
    std::shared_ptr<engine::Animator> animator;
    std::shared_ptr<AnimatorCtrl> ctrl;
    std::vector<std::string> log;
    std::function<void()> onPlayEnd;
};

}  // namespace

// Each document breaks a rule, and the message must name the place by its path, such as
// layers[0].states[1]. The unknown-key case also has no layers, which shows that keys are checked
// first. A number written as text is refused, not converted, and 1e300 is finite but too large.
TEST(AnimatorController, DocumentsNotOfTheFormAreRefusedWithTheirPlace) {
    struct Case {
        const char* what;
        const char* doc;
        const char* error;
    } cases[] = {
        {"not an object", "[]", "controller: expected a JSON object"},
        {"no layers", "{}", "controller: \"layers\" needs at least one layer"},
        {"unknown key", R"({"layers": [], "x": 1})", "controller: unknown key 'x'"},
        {"a layer without states", R"({"layers": [{"name": "a"}]})", "layers[0]: a layer needs at least one state"},
        {"a state twice", R"({"layers": [{"states": [{"name": "A"}, {"name": "A"}]}]})",
         "layers[0].states[1]: the state 'A' is listed twice"},
        {"negative length", R"({"layers": [{"states": [{"name": "A", "length": -1}]}]})",
         "layers[0].states[0]: \"length\" must be at least 0"},
        {"an event past the end", R"({"layers": [{"states": [{"name": "A", "length": 1, "events": [{"time": 2, "message": "m"}]}]}]})",
         "layers[0].states[0].events[0]: \"time\" must lie within the state's length"},
        {"a transition to nowhere", R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"trigger": "t", "to": "B"}]}]})",
         "layers[0].transitions[0]: the state 'B' is not a state of the layer"},
        {"an unknown default", R"({"layers": [{"defaultState": "B", "states": [{"name": "A"}]}]})",
         "layers[0]: the default state 'B' is not a state of the layer"},
        {"a text length", R"({"layers": [{"states": [{"name": "A", "length": "1"}]}]})",
         "layers[0].states[0]: \"length\" must be a finite number"},
        {"a huge length", R"({"layers": [{"states": [{"name": "A", "length": 1e300}]}]})",
         "layers[0].states[0]: \"length\" is out of range"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::AnimatorController::FromJson(json::parse(c.doc), error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST_F(AnimatorFixture, TriggersMoveTheStateAndEventsReachTheReceiversInOrder) {
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    ctrl->StartShowAnim();
    EXPECT_TRUE(animator->IsTriggerSet("Show"));
    // The trigger is taken in this frame and cleared by the transition. The event at time 0 fires
    // on entry, so "show start" is logged in the same frame.
    driver.Step(kDt);
    EXPECT_FALSE(animator->IsTriggerSet("Show"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Show"));
    EXPECT_EQ(log, std::vector<std::string>{"show start"});
    // A hide while the show runs is dropped, not queued.
    ctrl->StartHideAnim();
    EXPECT_FALSE(animator->IsTriggerSet("Hide"));
    // Twenty frames are 1 s, twice the length of Show. The state does not loop and has no
    // transition out without a trigger, so it stays current with its normalized time at 1 or more.
    driver.Steps(20, kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"show start", "event mid", "show end"}));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Show"));
    EXPECT_GE(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f);
    ctrl->StartHideAnim();
    // The end of the show has lifted the guard, so this hide gets through, although the one asked
    // for during the show was dropped.
    EXPECT_GT(FramesUntil("hide end"), 0);
    // A trigger no transition of the current state takes stays set until one does.
    ctrl->StartShowAnim();
    // Just Idle has a transition on Show and the layer now rests in Hide, so the trigger waits
    // without effect.
    driver.Steps(5, kDt);
    EXPECT_TRUE(animator->IsTriggerSet("Show"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Hide"));
}

TEST_F(AnimatorFixture, PlayKeepsTheCurrentStatesTimeAndReportsItsEndOnceAFrameLater) {
    ctrl->Play("Show", 0);
    // The animator steps after Update: the frame in which the state reaches its end reports
    // nothing yet, the next one does.
    int frames = 0;
    // The limit of 100 frames keeps the loop from running forever if the state does not advance.
    // At 0.05 s a frame, the 0.5 s of Show take exactly 10.
    while (animator->GetCurrentAnimatorStateInfo(0).normalizedTime < 1.0f && frames < 100) {
        driver.Step(kDt);
        ++frames;
        if (animator->GetCurrentAnimatorStateInfo(0).normalizedTime < 1.0f) {
            EXPECT_EQ(Count("play end"), 0);
        }
    }
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(Count("play end"), 0);
    driver.Step(kDt);
    EXPECT_EQ(Count("play end"), 1);
    // An empty clip name means that no report is awaited, which is why ten more frames do not
    // bring a second one.
    EXPECT_EQ(ctrl->clipName(), std::optional<std::string>(""));
    driver.Steps(10, kDt);
    EXPECT_EQ(Count("play end"), 1);
    // Playing the current state again keeps its time: it is already at its end.
    const float before = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    // This call goes to the animator itself, so the rule shown is its own: playing the state that
    // is already current does not rewind it.
    animator->Play("Show", 0);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, before);
}

TEST_F(AnimatorFixture, OnlyTheLastPlayIsReportedAndLoopingStatesReportTheirFirstPass) {
    // The control remembers one play at a time, so the second call replaces the first and the end
    // of Show goes unreported, though layer 0 plays it to the end.
    ctrl->Play("Show", 0);
    ctrl->Play("Spin", 1);
    EXPECT_EQ(FramesUntil("play end"), 5);  // 0.2 s of Spin, one frame late
    EXPECT_EQ(ctrl->layerIndex(), 0);
    // With the five frames before, 1.75 s have passed. Ticks come at 0.1 s, 0.3 s and so on up to
    // 1.7 s, nine in all, so asking for seven leaves some room.
    driver.Steps(30, kDt);
    EXPECT_EQ(Count("play end"), 1);
    EXPECT_GE(Count("event tick"), 7);  // every pass of the loop
}

TEST_F(AnimatorFixture, APlayFromInsideTheReportIsForgottenAndAFailingReportDisarms) {
    // The play made inside the report does move the state to Hide, but the control clears its
    // record after the callback returns, so the end of Hide is not reported.
    onPlayEnd = [this] { ctrl->Play("Hide", 0); };
    ctrl->Play("Flash", 0);  // length 0: at its end at once, so the next Update reports it
    EXPECT_EQ(FramesUntil("play end"), 1);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Hide"));
    // One second is four times the length of Hide, so a report for it would have come by now.
    driver.Steps(20, kDt);
    EXPECT_EQ(Count("play end"), 1);

    testsupport::LogCapture logs;
    // The record must be cleared even when the callback throws; otherwise each of the ten frames
    // below would report again. The count of 2 is one report from each half of the test, and the
    // exception ends up in the log.
    onPlayEnd = [] { throw std::runtime_error("report failed"); };
    ctrl->Play("Flash", 0);
    driver.Steps(10, kDt);
    EXPECT_EQ(Count("play end"), 2);
    EXPECT_EQ(ctrl->clipName(), std::optional<std::string>(""));
    EXPECT_TRUE(logs.Contains("report failed"));
}

TEST_F(AnimatorFixture, PauseHoldsTheTimeAndResumeLetsTheEndThrough) {
    ctrl->Play("Show", 0);
    // Three frames are 0.15 s, which leaves the state at about 0.3 of its length, well before its
    // end.
    driver.Steps(3, kDt);
    ctrl->PauseAni();
    const float held = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    // The pause lasts 1.5 s, far longer than the 0.35 s that Show still needs, so time leaking
    // through would bring the end report.
    driver.Steps(30, kDt);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, held);
    EXPECT_EQ(Count("play end"), 0);
    ctrl->ResoureAni();
    EXPECT_GT(FramesUntil("play end"), 0);
}

TEST_F(AnimatorFixture, UnknownNamesWarnAndChangeNothing) {
    testsupport::LogCapture logs;
    // These three calls fail for different reasons: a state no layer has, a layer beyond the two
    // there are, and a trigger no transition uses. Each logs one warning and leaves the current
    // state alone.
    animator->Play("Nope", 0);
    animator->Play("Show", 7);
    animator->SetTrigger("Nope");
    EXPECT_EQ(logs.Count(engine::LogType::Warning), 3);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_FALSE(animator->IsTriggerSet("Nope"));
    // A missing layer answers an empty state, unlogged; CheckAnimatorIsPlaying then says true.
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(9).name, "");
    EXPECT_TRUE(ctrl->CheckAnimatorIsPlaying(9, "Show"));
    EXPECT_EQ(logs.Count(engine::LogType::Warning), 3);
}

TEST_F(AnimatorFixture, EnablingStartsTheLayersAfresh) {
    ctrl->Play("Show", 0);
    animator->SetTrigger("Hide");
    // The Hide trigger applies from any state, so in these frames the layer moves on from Show to
    // Hide. It is well away from its default when the animator is switched off.
    driver.Steps(3, kDt);
    animator->SetEnabled(false);
    driver.Steps(3, kDt);
    animator->SetEnabled(true);
    // This is checked before another frame runs, so switching the animator on is itself what
    // returns the layer to Idle at time 0.
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    EXPECT_FALSE(animator->IsTriggerSet("Hide"));
}

// A control without an animator treats its methods in two ways: StartShowAnim, playAni and
// StartHideAnim return without even a log entry, while the calls that need the animator's state or
// speed throw std::runtime_error.
TEST(AnimatorCtrlAlone, WithoutAnAnimatorTheTriggersDoNothingAndTheRestThrow) {
    testsupport::FrameDriver driver;
    auto ctrl = engine::GameObject::Create("Bare", true)->AddComponent<AnimatorCtrl>();
    testsupport::LogCapture logs;
    ctrl->StartShowAnim();
    ctrl->playAni();
    ctrl->StartHideAnim();
    driver.Steps(3);
    EXPECT_EQ(logs.Entries().size(), 0u);
    EXPECT_THROW(ctrl->Play("Show"), std::runtime_error);
    EXPECT_THROW(ctrl->PauseAni(), std::runtime_error);
    EXPECT_THROW(ctrl->ResoureAni(), std::runtime_error);
    EXPECT_THROW(ctrl->CheckAnimatorIsPlaying(0, "Show"), std::runtime_error);
}

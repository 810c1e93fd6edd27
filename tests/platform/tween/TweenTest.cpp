// Value, colour and transform tweens: start read after the delay, loops, fixed steps, the
// update, completion and kill callbacks, targets.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Time.h"
#include "tween/Tween.h"

using tween::Ease;
using tween::Tween;

namespace {

// Runs single tweens through chosen frame steps and checks values, state and callback order. A
// tween here reads and writes through a getter and a setter over a local variable, or acts on a
// transform. It takes its start value when its delay is over, moves towards its end as the driver
// steps, and then ends by completion, by a kill or by the loss of its target. Linear easing is set
// wherever a test checks a value part of the way, so that the expected number is plain proportion.
class TweenTest : public ::testing::Test {
protected:
    testsupport::FrameDriver driver;
    void Steps(int n, float dt) { driver.Steps(n, dt); }
};

}  // namespace

// Traces a 0.5 s delay in steps of 0.25 s. Writes to v during the wait are kept, because the tween
// does not touch the variable until it starts.
TEST_F(TweenTest, TheStartValueIsReadWhenTheTweenStartsAfterItsDelay) {
    float v = 0;
    auto t = Tween::To([&] { return v; }, [&](float x) { v = x; }, 10, 1);
    t->SetEase(Ease::Linear).SetDelay(0.5f);
    v = 4;  // changed after the tween was made
    Steps(1, 0.25f);
    EXPECT_FALSE(t->IsStarted());
    EXPECT_FLOAT_EQ(v, 4);
    v = 6;  // still waiting: this is where it starts
    // The delay is used up exactly here, so the tween starts with no progress and v remains 6.
    Steps(1, 0.25f);
    EXPECT_TRUE(t->IsStarted());
    EXPECT_FLOAT_EQ(t->StartValue(), 6);
    // Half of the 1 s duration: 6 + (10 - 6) * 0.5 = 8. A start value captured at creation, 0,
    // would have given 5.
    Steps(2, 0.25f);
    EXPECT_FLOAT_EQ(v, 8);
    Steps(2, 0.25f);
    EXPECT_FLOAT_EQ(v, 10);
    EXPECT_TRUE(t->IsComplete());
}

// Three runs of 1 s each. The completion callback belongs to the tween as a whole, so the ends of
// the first two runs do not raise it.
TEST_F(TweenTest, LoopsRestartFromTheStartValueAndCompleteOnce) {
    float v = 0;
    int completions = 0;
    auto t = Tween::To([&] { return v; }, [&](float x) { v = x; }, 1, 1);
    t->SetEase(Ease::Linear).SetLoops(3).OnComplete(tween::TweenCallback::FromFunction([&] { ++completions; }));
    Steps(5, 0.5f);  // 2.5 of 3 runs
    EXPECT_EQ(t->CompletedLoops(), 2);
    EXPECT_FLOAT_EQ(v, 0.5f);
    EXPECT_EQ(completions, 0);
    Steps(1, 0.5f);
    // The last run stays on the end value instead of wrapping back to the start.
    EXPECT_FLOAT_EQ(v, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t->IsPlaying());
}

// A loop count of -1 has no last run, so the tween cannot complete by itself.
TEST_F(TweenTest, EndlessLoopsRunUntilKilled) {
    float v = 0;
    auto t = Tween::To([&] { return v; }, [&](float x) { v = x; }, 1, 0.5f);
    t->SetLoops(-1);
    Steps(10, 0.5f);
    EXPECT_TRUE(t->IsPlaying());
    // Each step is as long as one run, 0.5 s, so ten steps finish ten runs.
    EXPECT_EQ(t->CompletedLoops(), 10);
    // Ending an endless tween this way leaves it uncompleted, however many runs it has finished.
    t->Kill();
    EXPECT_FALSE(t->IsComplete());
}

// Halfway from (0, 1, 1, 1) to (1, 0.5, 0, 0) is (0.5, 0.75, 0.5, 0.5). Alpha is mixed like the
// other channels. Had the colour been captured at creation, green would read 0.25 instead.
TEST_F(TweenTest, AColourTweenMixesAllFourChannelsFromTheColourAtItsStart) {
    engine::Color c{0, 0, 0, 1};
    auto t = Tween::ToColor([&] { return c; }, [&](const engine::Color& x) { c = x; }, engine::Color(1, 0.5f, 0, 0), 1);
    t->SetEase(Ease::Linear);
    c = {0, 1, 1, 1};  // read at the start, not now
    Steps(1, 0.5f);
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.75f);
    EXPECT_FLOAT_EQ(c.b, 0.5f);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
    Steps(1, 0.5f);
    EXPECT_TRUE(c == engine::Color(1, 0.5f, 0, 0));
    // EndValue is a single number even for a colour tween, and reads 1 here; it does not return
    // the target colour.
    EXPECT_FLOAT_EQ(t->EndValue(), 1);
}

// There is no step in this test: the kill itself skips the 5 s delay, reads 3 as the start value,
// writes 7 and marks the tween complete.
TEST_F(TweenTest, KillingWithCompletionBeforeTheStartReadsTheStartAndLandsOnTheEnd) {
    float v = 3;
    auto t = Tween::To([&] { return v; }, [&](float x) { v = x; }, 7, 1);
    t->SetDelay(5);
    t->Kill(true);
    EXPECT_FLOAT_EQ(t->StartValue(), 3);
    EXPECT_FLOAT_EQ(v, 7);
    EXPECT_TRUE(t->IsComplete());
}

namespace {

// What a tween reported, in order: U update, C complete, K kill.
struct Events {
    // The attached callbacks append here through a raw `this`, so an Events object must not move
    // and must outlive any callback that can still run.
    std::string log;
    void Attach(Tween& t) {
        t.OnUpdate(tween::TweenCallback::FromFunction([this] { log += 'U'; }));
        t.OnComplete(tween::TweenCallback::FromFunction([this] { log += 'C'; }));
        t.OnKill(tween::TweenCallback::FromFunction([this] { log += 'K'; }));
    }
};

}  // namespace

// Two tweens of equal length differ only in their update type, which shows that frame time moves
// one and fixed steps the other. Time left over from a frame counts towards the next fixed step:
// 0.1 + 0.1 = 0.2 s holds one step of 0.125 s.
TEST_F(TweenTest, AFixedStepTweenAdvancesByTheFixedStepsOnly) {
    engine::Time::setFixedDeltaTime(0.125f);
    float v = 0, frameV = 0;
    Events ev;
    auto t = Tween::To([&] { return v; }, [&](float x) { v = x; }, 1, 1);
    t->SetEase(Ease::Linear).SetUpdate(tween::UpdateType::Fixed);
    EXPECT_EQ(t->updateType(), tween::UpdateType::Fixed);
    ev.Attach(*t);
    auto frame = Tween::To([&] { return frameV; }, [&](float x) { frameV = x; }, 1, 1);
    frame->SetEase(Ease::Linear);
    Steps(1, 0.1f);  // no fixed step yet; the frame tween moves
    EXPECT_FLOAT_EQ(v, 0);
    EXPECT_EQ(ev.log, "");
    EXPECT_FLOAT_EQ(frameV, 0.1f);
    Steps(1, 0.1f);  // one fixed step
    EXPECT_FLOAT_EQ(v, 0.125f);
    EXPECT_EQ(ev.log, "U");
    // These frames bring the total to 1.2 s, room for nine fixed steps. The tween needs eight, 8 *
    // 0.125 = 1, so the ninth adds no further letter to the log.
    Steps(4, 0.25f);  // two fixed steps a frame: the eighth one completes
    EXPECT_TRUE(t->IsComplete());
    EXPECT_FLOAT_EQ(v, 1);
    EXPECT_EQ(ev.log, "UUUUUUUUCK");
}

// The three cases share a first half, which logs one U and leaves v at 5, and then differ in how
// the tween ends. Killing with completion gives the same "UUCK" as running out, because landing on
// the end value counts as an update too.
TEST_F(TweenTest, EveryEndRunsTheKillCallbackLastAndOnlyACompletionRunsTheCompletionOne) {
    struct Case {
        const char* name;
        // Called at the halfway point; an empty function lets the tween run out by itself.
        std::function<void(Tween&)> end;
        const char* log;
        bool complete;
        float value;
    };
    const Case cases[] = {
        {"runs to its end", [](Tween&) {}, "UUCK", true, 10},
        {"killed where it stands", [](Tween& t) { t.Kill(); }, "UK", false, 5},
        {"killed with completion", [](Tween& t) { t.Kill(true); }, "UUCK", true, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float v = 0;
        Events ev;
        auto t = Tween::To([&] { return v; }, [&](float x) { v = x; }, 10, 1);
        t->SetEase(Ease::Linear);
        ev.Attach(*t);
        Steps(1, 0.5f);
        c.end(*t);
        // The first of these steps reaches the end for a tween left running, and the second shows
        // that an ended one reports nothing more.
        Steps(2, 0.5f);
        EXPECT_EQ(ev.log, c.log);
        EXPECT_EQ(t->IsComplete(), c.complete);
        EXPECT_FLOAT_EQ(v, c.value);
        t->Kill();  // an ended tween ignores a further kill
        EXPECT_EQ(ev.log, c.log);
    }
}

// Two tweens act on a's transform and one on b's, so a kill by target has to find both of the
// first and spare the last.
TEST_F(TweenTest, KillingATargetsTweensStopsThemWhereTheyStandAndLeavesOthers) {
    auto a = engine::GameObject::Create("a");
    auto b = engine::GameObject::Create("b");
    auto ta = a->transform(), tb = b->transform();
    auto s1 = Tween::LocalScaleTo(ta, {3, 3, 1}, 1);
    auto s2 = Tween::LocalScaleTo(ta, {5, 5, 5}, 2);
    auto s3 = Tween::LocalScaleTo(tb, {3, 3, 1}, 1);
    // The braces make a list of const shared pointers, but the tweens they point to are not const,
    // so the easing can still be set.
    for (auto& t : {s1, s2, s3}) t->SetEase(Ease::Linear);
    Events ev;
    ev.Attach(*s1);
    Steps(1, 0.5f);
    EXPECT_EQ(Tween::KillTweensOf(ta.get()), 2);
    // Tweens that have ended are no longer counted, so a second kill finds none.
    EXPECT_EQ(Tween::KillTweensOf(ta.get()), 0);
    EXPECT_EQ(ev.log, "UK");
    // Both tweens were writing the same scale, so the test compares with the value found after the
    // kill instead of a computed one.
    const auto held = ta->localScale();
    Steps(2, 0.5f);
    EXPECT_TRUE(ta->localScale() == held);
    EXPECT_FALSE(s1->IsComplete());
    // b's tween had 1.5 s for its 1 s duration and finished undisturbed.
    EXPECT_TRUE(tb->localScale() == engine::Vector3(3, 3, 1));
    EXPECT_TRUE(s3->IsComplete());
    // With completion, they land on their end values.
    auto s4 = Tween::LocalScaleTo(ta, {7, 7, 7}, 1);
    // Killed before any step, yet the end value is still written.
    EXPECT_EQ(Tween::KillTweensOf(ta.get(), true), 1);
    EXPECT_TRUE(ta->localScale() == engine::Vector3(7, 7, 7));
    EXPECT_TRUE(s4->IsComplete());
}

TEST_F(TweenTest, TheTransformTweensMoveTheAnchoredPositionAndTheLocalScale) {
    // The second argument gives the object a RectTransform, which the anchored position needs.
    auto go = engine::GameObject::Create("ui", true);
    auto rt = std::dynamic_pointer_cast<engine::RectTransform>(go->transform());
    // Stops the test here if the cast failed, before rt is dereferenced.
    ASSERT_TRUE(rt);
    rt->SetAnchoredPosition({10, 20});
    rt->SetLocalPosition({10, 20, 4});
    auto p = Tween::AnchoredPositionTo(rt, {30, -20}, 1);
    auto s = Tween::LocalScaleTo(rt, {2, 3, 1}, 1);
    p->SetEase(Ease::Linear);
    s->SetEase(Ease::Linear);
    // The target is the transform that was passed in, not its game object.
    EXPECT_EQ(p->target(), rt);
    // A quarter of the way: x is 10 + 20 * 0.25 = 15 and y is 20 - 40 * 0.25 = 10. The scale
    // starts at 1, so its x and y reach 1.25 and 1.5, while z goes from 1 to 1.
    Steps(1, 0.25f);
    EXPECT_FLOAT_EQ(rt->anchoredPosition().x, 15);
    EXPECT_FLOAT_EQ(rt->anchoredPosition().y, 10);
    EXPECT_FLOAT_EQ(rt->localPosition().z, 4);  // the depth is left alone
    EXPECT_FLOAT_EQ(rt->localScale().x, 1.25f);
    EXPECT_FLOAT_EQ(rt->localScale().y, 1.5f);
    EXPECT_FLOAT_EQ(rt->localScale().z, 1);
    Steps(3, 0.25f);
    EXPECT_TRUE(rt->anchoredPosition() == engine::Vector2(30, -20));
    EXPECT_TRUE(rt->localScale() == engine::Vector3(2, 3, 1));
}

TEST_F(TweenTest, ATweenStopsUncompletedOnceItsTargetIsDestroyed) {
    auto go = engine::GameObject::Create("gone");
    // Holding the transform keeps it readable after its object is destroyed.
    auto t = go->transform();
    auto s = Tween::LocalScaleTo(t, {3, 3, 3}, 1);
    s->SetEase(Ease::Linear);
    Events ev;
    ev.Attach(*s);
    Steps(1, 0.5f);
    engine::Object::DestroyImmediate(go);
    const auto held = t->localScale();
    Steps(2, 0.5f);
    // U comes from the step before the destruction and K from the stop afterwards. There is no C,
    // and the scale stays at its last value.
    EXPECT_EQ(ev.log, "UK");
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_FALSE(s->IsComplete());
    EXPECT_TRUE(t->localScale() == held);
    // A tween made for no transform at all stops at its first step.
    Events none;
    auto n = Tween::AnchoredPositionTo(nullptr, {1, 1}, 1);
    none.Attach(*n);
    Steps(1, 0.1f);
    // No U: with nothing to act on, the tween ends without an update.
    EXPECT_EQ(none.log, "K");
    EXPECT_FALSE(n->IsComplete());
}

// One callback throws while its tween is ending. The exception must not escape the step, hold back
// that tween's kill callback or keep the second tween from finishing.
TEST_F(TweenTest, AFailingCallbackIsLoggedAndTheTweensOtherCallbacksStillRun) {
    testsupport::LogCapture logs;
    std::string log;
    float v = 0;
    auto t = Tween::To([&] { return v; }, [&](float x) { v = x; }, 1, 0.1f);
    t->OnComplete(tween::TweenCallback::FromFunction([] { throw std::runtime_error("broken completion"); }));
    t->OnKill(tween::TweenCallback::FromFunction([&] { log += 'K'; }));
    auto other = Tween::To([] { return 0.0f; }, [](float) {}, 1, 0.1f);
    // Twice the duration of both tweens, so they end within the same step as the throw.
    Steps(1, 0.2f);
    EXPECT_EQ(log, "K");
    EXPECT_TRUE(other->IsComplete());
    EXPECT_EQ(logs.Count(engine::LogType::Exception), 1);
}

/*
 * Steps timers through simulated frames and checks when their callbacks fire, how the loop count
 * falls and when a timer leaves the update beat. Timers made with Counting add to fired, indexed
 * in order of creation; other tests pass their own callback to see the timer itself. A positive
 * loop counts down to 0 and then stops the timer, while -1 repeats without end. Frames of 0.25 s
 * are exact in binary floating point, so a period ends on a known frame with no rounding slack.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TimerFixture.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

using Orv::Timer;

namespace {

struct OnceCase {
    int loop;
    float timeAfter;  // the duration is added back before a loop-1 timer stops
};

void PrintTo(const OnceCase& c, std::ostream* os) { *os << "loop " << c.loop; }

// TimerFixture is already a gtest fixture, so the parameter interface alone is added;
// TestWithParam would bring in a second Test base.
struct TimerOnce : TimerFixture, ::testing::WithParamInterface<OnceCase> {};

}  // namespace

TEST_P(TimerOnce, FiresOnceAfterItsDurationThenStops) {
    auto t = Counting(1.0f, GetParam().loop);
    t->Start();
    // Three frames reach 0.75 s, just short of the 1 s duration; the fourth reaches it exactly.
    f.Steps(3, 0.25f);
    EXPECT_EQ(fired[0], 0);
    f.Step(0.25f);
    EXPECT_EQ(fired[0], 1);
    EXPECT_FALSE(t->IsRunning());
    EXPECT_EQ(InUpdateBeat(t), 0);
    EXPECT_FLOAT_EQ(t->Time(), GetParam().timeAfter);
    EXPECT_EQ(t->Loop(), 0);
    f.Steps(8, 0.25f);
    EXPECT_EQ(fired[0], 1);
}

INSTANTIATE_TEST_SUITE_P(LoopZeroAndOne, TimerOnce, ::testing::Values(OnceCase{0, 0.0f}, OnceCase{1, 1.0f}),
                         [](const auto& info) { return "Loop" + std::to_string(info.param.loop); });

TEST_F(TimerFixture, ACountedTimerFiresThatManyTimesCountingItsLoopDown) {
    std::vector<int> loopsSeen;
    auto t = Counting(0.5f, 3);
    t->Start();
    // Three periods of 0.5 s need 6 frames; the other 6 would reveal a firing too many.
    for (int frame = 0; frame < 12; ++frame) {
        const int before = t->Loop();
        f.Step(0.25f);
        if (t->Loop() != before) loopsSeen.push_back(t->Loop());
    }
    EXPECT_EQ(loopsSeen, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(fired[0], 3);
    EXPECT_FALSE(t->IsRunning());
}

TEST_F(TimerFixture, ALongFrameFiresOnceAndCarriesNoDebt) {
    auto t = Counting(0.3f, -1);
    t->Start();
    // 0.3 - 1.0 leaves -0.7, yet the time reads 0 afterwards: missed periods are dropped, and the
    // next frame of 0.01 s is enough to fire again.
    f.Step(1.0f);
    EXPECT_EQ(fired[0], 1);
    EXPECT_FLOAT_EQ(t->Time(), 0.0f);
    f.Step(0.01f);
    EXPECT_EQ(fired[0], 2);
    EXPECT_TRUE(t->IsRunning());
}

TEST_F(TimerFixture, ZeroDurationFiresEveryFrame) {
    auto t = Counting(0.0f, -1);
    t->Start();
    f.Steps(5);
    EXPECT_EQ(fired[0], 5);
}

TEST_F(TimerFixture, StoppedScaledTimeHoldsScaledTimersOnly) {
    auto scaled = Counting(0.5f, -1, false);
    auto unscaled = Counting(0.5f, -1, true);
    scaled->Start();
    unscaled->Start();
    engine::Time::setTimeScale(0);
    // Four frames make 1 s of unscaled time, two periods of 0.5 s; the scaled timer sees no time
    // pass and keeps its full 0.5 s.
    f.Steps(4, 0.25f);
    EXPECT_EQ(fired[0], 0);
    EXPECT_EQ(fired[1], 2);
    EXPECT_FLOAT_EQ(scaled->Time(), 0.5f);
}

TEST_F(TimerFixture, StartTwiceListsTheTimerOnce) {
    auto t = Counting(1.0f, -1);
    t->Start();
    t->Start();
    EXPECT_EQ(InUpdateBeat(t), 1);
}

TEST_F(TimerFixture, ARestartedTimerGoesOnFromWhatWasLeft) {
    auto t = Counting(1.0f, 2);
    t->Start();
    f.Steps(6, 0.25f);  // fired at 1.0 s, 0.5 s into the second period
    t->Stop();
    EXPECT_EQ(InUpdateBeat(t), 0);
    // Two seconds pass while stopped and must not touch the 0.5 s still left.
    f.Steps(8, 0.25f);
    EXPECT_EQ(fired[0], 1);
    EXPECT_FLOAT_EQ(t->Time(), 0.5f);
    t->Start();
    f.Steps(2, 0.25f);
    EXPECT_EQ(fired[0], 2);
    EXPECT_FALSE(t->IsRunning());
}

TEST_F(TimerFixture, AResetInsideTheCallbackCountsTheFiringInProgress) {
    // Reset to loop 5 and period d while firing: four more firings, the next 2d later.
    const float d = 0.5f;
    std::vector<int> fireFrames;
    int frame = 0;
    auto t = std::make_shared<Timer>(nullptr, d, -1);
    t->Reset(
        [&](const std::shared_ptr<Timer>& self) {
            fireFrames.push_back(frame);
            // The firing's bookkeeping runs after the callback and so works on the new values:
            // loop 5 drops to 4, and another 0.5 s is added to the fresh 0.5 s.
            self->Reset([&](const std::shared_ptr<Timer>&) { fireFrames.push_back(frame); }, d, 5);
        },
        d, -1);
    t->Start();
    // The callbacks hold frame by reference, so it is declared outside the loop and counts from 1.
    for (frame = 1; frame <= 30; ++frame) f.Step(0.25f);
    // Fired first at frame 2; then 2d (4 frames) later, then every d (2 frames).
    EXPECT_EQ(fireFrames, (std::vector<int>{2, 6, 8, 10, 12}));
    EXPECT_EQ(t->Loop(), 0);
    EXPECT_FALSE(t->IsRunning());
}

TEST_F(TimerFixture, AFailingCallbackIsLoggedAndCountsAsAFiring) {
    testsupport::LogCapture log;
    int calls = 0;
    auto t = std::make_shared<Timer>(
        [&](const std::shared_ptr<Timer>&) {
            ++calls;
            throw std::runtime_error("tick broke");
        },
        0.0f, 2);
    t->Start();
    f.Steps(4);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(t->IsRunning());
    EXPECT_EQ(log.Count(engine::LogType::Error), 2);
    EXPECT_TRUE(log.Contains("tick broke"));
}

TEST_F(TimerFixture, ARunningTimerOutlivesItsMaker) {
    int calls = 0;
    std::weak_ptr<Timer> weak;
    {
        auto t = std::make_shared<Timer>([&](const std::shared_ptr<Timer>&) { ++calls; }, 0.0f, 3);
        weak = t;
        t->Start();
    }
    // The maker's pointer is gone by now, so the beat's own reference keeps the timer alive for
    // its three firings.
    f.Steps(5);
    EXPECT_EQ(calls, 3);
    // Once stopped, nothing holds it any more.
    EXPECT_TRUE(weak.expired());
}

TEST_F(TimerFixture, ATimerOwnedOnlyByItsBeatMayStopItselfInItsCallback) {
    int calls = 0;
    std::make_shared<Timer>(
        [&](const std::shared_ptr<Timer>& self) {
            ++calls;
            // Stop removes the beat's reference in the middle of a firing, so the timer has to
            // last until that firing returns. The Reset after it does not list the timer again.
            self->Stop();
            self->Reset(nullptr, 1.0f, 1);  // replaces the callback that is running
        },
        0.0f, -1)
        ->Start();
    f.Steps(3);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Orv::TimerLoop::Instance()->UpdateBeat()->Timers().empty());
}

TEST_F(TimerFixture, ATimerWithTimeNotANumberNeverFires) {
    // Comparisons with NaN are false and subtraction leaves it NaN, so the time left never counts
    // as run out.
    auto t = Counting(std::nanf(""), -1);
    t->Start();
    f.Steps(5);
    EXPECT_EQ(fired[0], 0);
}

TEST_F(TimerFixture, ATimerWithoutCallbackStillCountsItsFirings) {
    auto t = std::make_shared<Timer>(nullptr, 0.0f, 2);
    t->Start();
    f.Steps(3);
    EXPECT_EQ(t->Loop(), 0);
    EXPECT_FALSE(t->IsRunning());
}

TEST(TimerWithoutOwner, CannotStartUnlessSharedAndStoppingMakesNoDriver) {
    testsupport::FrameDriver f;
    Timer onStack(nullptr, 1.0f, 1);
    onStack.Stop();
    // Looked up before Start, so that Stop alone is shown to create no TimerLoop object.
    EXPECT_EQ(engine::GameObject::Find("TimerLoop"), nullptr);
    EXPECT_THROW(onStack.Start(), std::logic_error);
}

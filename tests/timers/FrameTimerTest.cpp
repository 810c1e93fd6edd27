/*
 * Steps engine frames and checks in which of them a FrameTimer fires. Start lists the timer in the
 * TimerLoop's CoUpdateBeat, which drives it each frame until its loops run out or Stop removes it.
 * The fixture records the engine's frame number at each firing, so the tests check the timing as
 * well as the count.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "LogCapture.h"
#include "TimerFixture.h"
#include "app/FrameTimer.h"
#include "engine/Time.h"

using Orv::FrameTimer;
using Orv::TimerLoop;

namespace {

struct FrameTimerFixture : TimerFixture {
    std::vector<int> fireFrames;
    std::shared_ptr<FrameTimer> Make(int count, int loop) {
        return std::make_shared<FrameTimer>([this] { fireFrames.push_back(engine::Time::frameCount()); }, count, loop);
    }
    static int InCoUpdateBeat(const std::shared_ptr<FrameTimer>& t) {
        return Listed(*TimerLoop::Instance()->CoUpdateBeat(), t);
    }
};

}  // namespace

TEST_F(FrameTimerFixture, FiresEveryCountFramesForItsLoopThenStops) {
    auto t = Make(2, 3);
    t->Start();
    // A count of 2 with 3 loops fires at frames 2, 4 and 6; the six frames after that show that it
    // has stopped.
    f.Steps(12);
    EXPECT_EQ(fireFrames, (std::vector<int>{2, 4, 6}));
    EXPECT_FALSE(t->IsRunning());
    EXPECT_EQ(InCoUpdateBeat(t), 0);
}

TEST_F(FrameTimerFixture, LoopZeroFiresOnce) {
    auto t = Make(1, 0);
    t->Start();
    f.Steps(6);
    EXPECT_EQ(fireFrames, (std::vector<int>{1}));
}

TEST_F(FrameTimerFixture, StartTwiceListsItTwiceAndStopTakesOneOut) {
    auto t = Make(5, -1);
    t->Start();
    t->Start();
    EXPECT_EQ(InCoUpdateBeat(t), 2);
    t->Stop();
    // One entry remains listed, yet the timer already counts as not running.
    EXPECT_EQ(InCoUpdateBeat(t), 1);
    EXPECT_FALSE(t->IsRunning());
}

TEST_F(FrameTimerFixture, ResetCountsFromTheDriversFrameCounter) {
    auto t = Make(1, -1);
    f.Steps(7);
    t->Reset([] {}, 4, 2);
    // Count holds the frame at which the timer is due, not the frames left: the driver's current
    // frame plus 4.
    EXPECT_EQ(t->Count(), TimerLoop::Instance()->Time()->frameCount + 4);
    EXPECT_EQ(t->Loop(), 2);
}

TEST_F(FrameTimerFixture, AFailingCallbackIsLoggedAndCountsAsAFiring) {
    testsupport::LogCapture log;
    int calls = 0;
    auto t = std::make_shared<FrameTimer>(
        [&] {
            ++calls;
            throw std::runtime_error("frame broke");
        },
        1, 2);
    t->Start();
    // Eight frames leave room for more firings, so exactly two calls show that a throwing callback
    // still uses up a loop.
    f.Steps(8);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(log.Count(engine::LogType::Error), 2);
    EXPECT_TRUE(log.Contains("frame broke"));
}

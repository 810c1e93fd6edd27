// Value and colour tweens: start read after the delay, loops, completion.
#include <gtest/gtest.h>

#include "FrameDriver.h"
#include "engine/Math.h"
#include "tween/Tween.h"

using tween::Ease;
using tween::Tween;

namespace {

class TweenTest : public ::testing::Test {
protected:
    testsupport::FrameDriver driver;
    void Steps(int n, float dt) { driver.Steps(n, dt); }
};

}  // namespace

TEST_F(TweenTest, TheStartValueIsReadWhenTheTweenStartsAfterItsDelay) {
    float v = 0;
    auto t = Tween::To([&] { return v; }, [&](float x) { v = x; }, 10, 1);
    t->SetEase(Ease::Linear).SetDelay(0.5f);
    v = 4;  // changed after the tween was made
    Steps(1, 0.25f);
    EXPECT_FALSE(t->IsStarted());
    EXPECT_FLOAT_EQ(v, 4);
    v = 6;  // still waiting: this is where it starts
    Steps(1, 0.25f);
    EXPECT_TRUE(t->IsStarted());
    EXPECT_FLOAT_EQ(t->StartValue(), 6);
    Steps(2, 0.25f);
    EXPECT_FLOAT_EQ(v, 8);
    Steps(2, 0.25f);
    EXPECT_FLOAT_EQ(v, 10);
    EXPECT_TRUE(t->IsComplete());
}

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
    EXPECT_FLOAT_EQ(v, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t->IsPlaying());
}

TEST_F(TweenTest, EndlessLoopsRunUntilKilled) {
    float v = 0;
    auto t = Tween::To([&] { return v; }, [&](float x) { v = x; }, 1, 0.5f);
    t->SetLoops(-1);
    Steps(10, 0.5f);
    EXPECT_TRUE(t->IsPlaying());
    EXPECT_EQ(t->CompletedLoops(), 10);
    t->Kill();
    EXPECT_FALSE(t->IsComplete());
}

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
    EXPECT_FLOAT_EQ(t->EndValue(), 1);
}

TEST_F(TweenTest, KillingWithCompletionBeforeTheStartReadsTheStartAndLandsOnTheEnd) {
    float v = 3;
    auto t = Tween::To([&] { return v; }, [&](float x) { v = x; }, 7, 1);
    t->SetDelay(5);
    t->Kill(true);
    EXPECT_FLOAT_EQ(t->StartValue(), 3);
    EXPECT_FLOAT_EQ(v, 7);
    EXPECT_TRUE(t->IsComplete());
}

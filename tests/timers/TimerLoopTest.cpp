/*
 * Follows the TimerLoop driver through its life: the first Start creates it, and Instance makes it
 * again once it has been destroyed. The other tests step frames and compare the driver's own time
 * record with the engine's clock, for normal and for fixed steps, then check that stopping reaches
 * both beats.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TimerFixture.h"
#include "app/FrameTimer.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

using Orv::TimerLoop;

namespace {

// Reads the driver's record from inside a fixed step (it runs after the driver, which was
// enabled first).
class FixedProbe : public engine::Behaviour {
public:
    std::vector<float> deltas;

protected:
    void FixedUpdate() override { deltas.push_back(TimerLoop::Instance()->Time()->deltaTime); }
};

}  // namespace

TEST_F(TimerFixture, TheFirstStartMakesTheDriverUnderGameApplication) {
    EXPECT_EQ(engine::GameObject::Find("TimerLoop"), nullptr);
    Counting(1.0f, 1)->Start();
    auto loop = TimerLoop::Existing();
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->gameObject()->GetName(), "TimerLoop");
    EXPECT_EQ(loop->transform()->parent()->gameObject()->GetName(), "GameApplication");
    EXPECT_EQ(TimerLoop::Instance(), loop);
}

TEST_F(TimerFixture, ADestroyedDriverIsMadeAgainAndDestroyDoesNothing) {
    auto first = TimerLoop::Instance();
    first->Destroy();
    // A step gives a deferred destruction the chance to happen, so the driver's survival shows
    // that its own Destroy has no effect.
    f.Step();
    EXPECT_TRUE(engine::IsAlive(first));
    engine::Object::Destroy(first->gameObject());
    f.Step();
    // Existing only looks the driver up, whereas Instance below creates a new one.
    EXPECT_EQ(TimerLoop::Existing(), nullptr);
    auto second = TimerLoop::Instance();
    EXPECT_TRUE(engine::IsAlive(second));
    EXPECT_NE(second, first);
}

TEST_F(TimerFixture, TheRecordTakesTheFrameTimesAndCountsFrames) {
    auto record = TimerLoop::Instance()->Time();
    engine::Time::setTimeScale(0.5f);
    f.Steps(5, 0.1f);
    // The scaled delta is 0.1 * 0.5 = 0.05, while the unscaled one stays at 0.1.
    EXPECT_FLOAT_EQ(record->deltaTime, 0.05f);
    EXPECT_FLOAT_EQ(record->unscaledDeltaTime, 0.1f);
    EXPECT_EQ(record->frameCount, engine::Time::frameCount());
}

TEST_F(TimerFixture, TheRecordIsRefreshedFromTheEngineOnlyWhenItsCounterRunsOut) {
    auto record = TimerLoop::Instance()->Time();
    f.Steps(3);
    record->frameCount += 100;
    f.Steps(3);
    // The record counts frames on its own, so the added 100 survives until the next resync.
    EXPECT_EQ(record->frameCount, engine::Time::frameCount() + 100);
    // With 1 left, the next frame uses up the counter: the engine's frame count replaces the
    // shifted one and the counter starts again at kResyncFrames.
    record->counter = 1;
    f.Step();
    EXPECT_EQ(record->frameCount, engine::Time::frameCount());
    EXPECT_EQ(record->counter, Orv::Time::kResyncFrames);
}

TEST_F(TimerFixture, AFixedStepAdvancesOnlyTheFixedFieldsAndRunsNoTimer) {
    auto record = TimerLoop::Instance()->Time();
    auto probe = engine::GameObject::Create("probe")->AddComponent<FixedProbe>();
    auto t = Counting(0.0f, -1);
    engine::Time::setFixedDeltaTime(0.02f);
    f.Step(0.05f);  // two fixed steps
    // A frame of 0.05 holds two fixed steps of 0.02, with 0.01 left over. During them deltaTime
    // reads as the fixed delta; the frame update afterwards sets it to 0.05.
    EXPECT_EQ(probe->deltas, (std::vector<float>{0.02f, 0.02f}));
    EXPECT_FLOAT_EQ(record->fixedDeltaTime, 0.02f);
    EXPECT_FLOAT_EQ(record->fixedTime, 0.04f);
    EXPECT_FLOAT_EQ(record->deltaTime, 0.05f);
    EXPECT_EQ(fired[0], 0);
}

TEST_F(TimerFixture, StopAllAndClearAllReachBothBeats) {
    auto loop = TimerLoop::Instance();
    auto timer = Counting(1.0f, -1);
    auto frameTimer = std::make_shared<Orv::FrameTimer>([] {}, 1, -1);
    timer->Start();
    frameTimer->Start();
    loop->StopAllTimer();
    EXPECT_FALSE(timer->IsRunning());
    EXPECT_FALSE(frameTimer->IsRunning());
    EXPECT_TRUE(loop->UpdateBeat()->Timers().empty());
    EXPECT_TRUE(loop->CoUpdateBeat()->Timers().empty());
}

// One-shot delayed calls over the frame driver: scaled and real time, cancelling, calls made by
// a callback, failing callbacks, and what a call holds.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "delaycall/DelayedCall.h"
#include "engine/Time.h"

using delaycall::DelayedCall;
using testsupport::FrameDriver;

TEST(DelayedCall, RunsOnceAfterItsSecondsOfScaledOrRealTime) {
    FrameDriver frames;
    std::vector<std::string> log;
    // At half speed 0.1 s of real time is 0.05 s of scaled time, so two calls with the same delay
    // come due in different frames.
    engine::Time::setTimeScale(0.5f);
    auto scaled = DelayedCall::Register(1.0f, [&] { log.push_back("scaled"); });
    auto real = DelayedCall::Register(1.0f, [&] { log.push_back("real"); }, true);
    EXPECT_EQ(DelayedCall::PendingCount(), 2);
    frames.Steps(9, 0.1f);  // 0.9 s real, 0.45 s scaled
    EXPECT_TRUE(log.empty());
    // Eleven steps make 1.1 s real and 0.55 s scaled. Going a full step past the second keeps
    // rounding in the sum of 0.1 s steps from deciding the result.
    frames.Steps(2, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"real"}));
    EXPECT_TRUE(real->isCompleted());
    EXPECT_FALSE(scaled->isDone());
    EXPECT_NEAR(scaled->elapsed(), 0.55f, 1e-4f);
    // 31 steps in all make 1.55 s scaled, past the remaining call's second.
    frames.Steps(20, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"real", "scaled"}));
    EXPECT_EQ(DelayedCall::PendingCount(), 0);
    frames.Steps(20, 0.1f);
    EXPECT_EQ(log.size(), 2u);  // one shot each
}

TEST(DelayedCall, CancelledCallsNeverRunAndLetGoOfWhatTheyHold) {
    FrameDriver frames;
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    int runs = 0;
    auto call = DelayedCall::Register(0.5f, [held, &runs] { runs += *held; });
    // From here the callback's captured copy is the only owner of the value.
    held.reset();
    EXPECT_FALSE(watch.expired());
    frames.Steps(2, 0.1f);
    call->Cancel();
    EXPECT_TRUE(call->isCancelled());
    // Cancelling drops the callback at once, even though the test still holds the call object.
    EXPECT_TRUE(watch.expired());
    call->Cancel();  // again: nothing
    DelayedCall::Cancel(nullptr);
    // Total time reaches 1.2 s, well past the 0.5 s at which the call would have run.
    frames.Steps(10, 0.1f);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(call->isCompleted());
}

TEST(DelayedCall, ZeroOrNanRunsAtTheNextCheckAndInfinityNever) {
    FrameDriver frames;
    int zero = 0, nan = 0, never = 0;
    // The returned handle is thrown away and the call still runs, so a pending call does not
    // depend on its caller keeping it.
    DelayedCall::Register(0, [&] { ++zero; });
    DelayedCall::Register(-3, [&] { ++zero; });
    DelayedCall::Register(std::nanf(""), [&] { ++nan; });
    auto forever = DelayedCall::Register(INFINITY, [&] { ++never; });
    frames.Step();
    // The 0 and the -3 call each add one: a negative delay behaves like none.
    EXPECT_EQ(zero, 2);
    EXPECT_EQ(nan, 1);
    frames.Steps(100, 1.0f);
    EXPECT_EQ(never, 0);
    EXPECT_FALSE(forever->isDone());
}

TEST(DelayedCall, ACallMadeByACallbackWaitsAndAFailingOneIsLogged) {
    FrameDriver frames;
    testsupport::LogCapture logs;
    std::vector<std::string> log;
    DelayedCall::Register(0, [&] {
        log.push_back("first");
        // Due at once, yet made during a check, so it waits for the next one. Running it in the
        // same check would let a callback that registers itself again loop without end.
        DelayedCall::Register(0, [&] { log.push_back("second"); });
        // Thrown after the inner call is registered. The exception neither withdraws that call nor
        // stops "beside", which is due in the same check.
        throw std::runtime_error("the callback fails");
    });
    DelayedCall::Register(0, [&] { log.push_back("beside"); });
    frames.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "beside"}));
    EXPECT_TRUE(logs.Contains("the callback fails"));
    frames.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "beside", "second"}));
}

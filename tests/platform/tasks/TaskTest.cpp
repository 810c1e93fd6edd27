// Awaitable tasks: one outcome per task, continuations, mapping, and task bodies run as
// routines that engine routines await.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "engine/GameObject.h"
#include "tasks/Task.h"

namespace {

using tasks::Promise;
using tasks::Task;

TEST(TaskTest, TheFirstOutcomeWinsAndContinuationsRunInOrder) {
    Promise<int> promise;
    Task<int> task = promise.GetTask();
    std::vector<std::string> seen;
    task.OnCompleted([&](const Task<int>& t) { seen.push_back("a" + std::to_string(t.Result())); });
    task.OnCompleted([&](const Task<int>& t) { seen.push_back("b" + std::to_string(t.Result())); });
    EXPECT_FALSE(task.IsCompleted());
    // Reading the result before there is an outcome throws instead of waiting.
    EXPECT_THROW(task.Result(), std::logic_error);
    promise.SetResult(7);
    // Both later outcomes are dropped without an error: the value stays 7 and the task does not
    // become faulted.
    promise.SetResult(8);
    promise.SetException(std::make_exception_ptr(std::runtime_error("late")));
    EXPECT_EQ(task.Result(), 7);
    EXPECT_FALSE(task.IsFaulted());
    // The task is already complete, so this continuation runs inside the call and "c7" is there
    // for the next check.
    task.OnCompleted([&](const Task<int>& t) { seen.push_back("c" + std::to_string(t.Result())); });
    EXPECT_EQ(seen, (std::vector<std::string>{"a7", "b7", "c7"}));
    EXPECT_FALSE(Task<int>().valid());
    EXPECT_EQ(Task<int>::FromResult(3).Result(), 3);
}

TEST(TaskTest, ThenMapsTheValueAndCarriesFaults) {
    Promise<int> good, bad, throws;
    auto doubled = tasks::Then<std::string>(good.GetTask(), [](int v) { return std::to_string(v * 2); });
    auto failed = tasks::Then<std::string>(bad.GetTask(), [](int v) { return std::to_string(v); });
    // The return type must be written out, since a lambda that only throws would be deduced as
    // void. An exception from the mapping faults the mapped task, not the caller of SetResult.
    auto mapFails = tasks::Then<std::string>(throws.GetTask(), [](int) -> std::string { throw std::runtime_error("map"); });
    good.SetResult(21);
    bad.SetException(std::make_exception_ptr(std::runtime_error("source")));
    throws.SetResult(1);
    EXPECT_EQ(doubled.Result(), "42");
    EXPECT_TRUE(failed.IsFaulted());
    EXPECT_TRUE(mapFails.IsFaulted());
    try {
        failed.Result();
        // Reached only if Result returned instead of rethrowing the source's own exception.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "source");
    }
}

class Host : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "TaskHost"; }
};

// The body completes the promise itself, through a copy that shares its outcome with the caller's.
// With zero frames it never yields and finishes in its first step.
engine::Coroutine CountFrames(int frames, Promise<int> promise) {
    for (int i = 0; i < frames; ++i) {
        engine::Yield next = engine::Yield::NextFrame();
        co_yield next;
    }
    promise.SetResult(frames);
}

// Never sets the promise: the exception leaves the body, and tasks::Run turns it into the task's
// fault.
engine::Coroutine Throws(Promise<int> promise) {
    engine::Yield next = engine::Yield::NextFrame();
    co_yield next;
    throw std::runtime_error("the body failed");
}

// Skips the wait when the outcome is already there. The vector is held by pointer and must outlive
// the routine.
engine::Coroutine Await(Task<int> task, std::vector<int>* out) {
    if (!task.IsCompleted()) {
        engine::Yield wait = task.Wait();
        co_yield wait;
    }
    out->push_back(task.Result());
}

TEST(TaskTest, BodiesRunOnTheirHostAndRoutinesAwaitThem) {
    testsupport::FrameDriver driver;
    auto host = engine::GameObject::Create("Host")->AddComponent<Host>();
    Promise<int> now;
    auto immediate = tasks::Run(host, now, CountFrames(0, now));
    EXPECT_TRUE(immediate.IsCompleted());  // the first step runs inside the call
    Promise<int> later;
    auto counted = tasks::Run(host, later, CountFrames(3, later));
    std::vector<int> seen;
    host->StartCoroutine(Await(counted, &seen));
    // Three yields need more than two steps. The five steps in total leave room for both the
    // counter and the routine awaiting it.
    driver.Steps(2);
    EXPECT_FALSE(counted.IsCompleted());
    driver.Steps(3);
    EXPECT_EQ(counted.Result(), 3);
    EXPECT_EQ(seen, std::vector<int>{3});
}

TEST(TaskTest, AThrowingBodyFaultsItsTaskAndANullHostFaultsAtOnce) {
    testsupport::FrameDriver driver;
    auto host = engine::GameObject::Create("Host")->AddComponent<Host>();
    Promise<int> p;
    auto task = tasks::Run(host, p, Throws(p));
    // The body yields once before throwing, so the fault arises while frames are driven, not
    // inside Run.
    driver.Steps(2);
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_THROW(task.Result(), std::runtime_error);
    Promise<int> q;
    // Without a host the body cannot run, so the task is faulted on return, before any frame is
    // driven.
    auto orphan = tasks::Run<int>(nullptr, q, CountFrames(1, q));
    EXPECT_TRUE(orphan.IsFaulted());
}

}  // namespace

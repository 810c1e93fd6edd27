/*
 * Drives the main-thread work queue and the action dispatcher one frame at a time. Work is added
 * from the test or from worker threads, nothing runs at that moment, and a later frame step drains
 * the queue on the main thread while the items note their runs. Comparing those notes after a step
 * shows order, dropped duplicates and what happens when items fail, add more items or destroy the
 * loop. The queue belongs to a singleton, so the test that needs it absent avoids the fixture,
 * which creates it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "app/AsyncDispatcher.h"
#include "app/Runloop.h"
#include "app/RuntimeHooks.h"
#include "engine/GameObject.h"
#include "engine/ThreadPool.h"

using Orv::Runloop;
using Orv::RunloopObserver;
using testsupport::FrameDriver;

namespace {

// An item that writes its tag to the list and then calls an optional body. Both constructor
// arguments have defaults because the reuse pool test and OtherKind build it with none.
struct Tagged : RunloopObserver {
    explicit Tagged(std::vector<std::string>* out = nullptr, std::string tag = "") : out(out), tag(std::move(tag)) {}
    std::vector<std::string>* out;
    std::string tag;
    std::function<void(Tagged&)> body;
    int resets = 0;
    void Operate() override {
        // Comes before the body, so an item whose body throws still shows up as having run.
        if (out) out->push_back(tag);
        if (body) body(*this);
    }
    void Reset() override { ++resets; }
};
// Adds nothing but a type of its own, to check that the pool looks up exact types and not base
// classes.
struct OtherKind : Tagged {};

struct RunloopFixture : ::testing::Test {
    FrameDriver f;
    std::vector<std::string> ran;
    void SetUp() override { Runloop::Instance(); }
    std::shared_ptr<Tagged> Make(const std::string& tag) { return std::make_shared<Tagged>(&ran, tag); }
};

}  // namespace

TEST_F(RunloopFixture, TheManagerHangsUnderGameApplication) {
    auto rl = Runloop::Instance();
    EXPECT_EQ(rl->gameObject()->GetName(), "Runloop");
    EXPECT_EQ(rl->transform()->parent()->gameObject()->GetName(), "GameApplication");
    EXPECT_EQ(Runloop::Instance(), rl);
}

TEST_F(RunloopFixture, RunsInOrderOnceEachDroppingQueuedDuplicatesAndNull) {
    auto a = Make("A"), b = Make("B"), c = Make("C");
    // Add order is A, B, A, null, C. The second A is dropped as it is still queued and the null is
    // ignored, which leaves A, B, C.
    Runloop::Add(a);
    Runloop::Add(b);
    Runloop::Add(a);
    Runloop::Add(nullptr);
    Runloop::Add(c);
    EXPECT_TRUE(ran.empty());
    f.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "B", "C"}));
    Runloop::Add(a);  // no longer queued: runs again
    f.Step();
    EXPECT_EQ(ran.back(), "A");
    EXPECT_EQ(ran.size(), 4u);
}

TEST_F(RunloopFixture, ReAddFromOwnOperateIsDroppedButOthersAddedDuringTheDrainRunInIt) {
    auto a = Make("A"), b = Make("B");
    // A strong capture would make the item own itself through its body and never be freed.
    std::weak_ptr<Tagged> weakA = a;
    a->body = [&, weakA](Tagged&) {
        Runloop::Add(weakA.lock());
        Runloop::Add(b);
    };
    Runloop::Add(a);
    f.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "B"}));
    // A second frame shows that the dropped re-add was not put off until later.
    f.Step();
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(RunloopFixture, AnItemAWorkerAddsWhileTheDrainRunsRunsInThatDrain) {
    auto late = Make("late");
    auto first = Make("first");
    first->body = [&](Tagged&) {
        // Joining inside Operate also needs Add to finish on another thread while an item runs; if
        // the drain held a lock that Add takes, this would hang.
        std::thread worker([&] { Runloop::Add(late); });
        worker.join();  // added before the drain finds the queue empty
    };
    Runloop::Add(first);
    f.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "late"}));
}

TEST_F(RunloopFixture, DestroyingTheRunLoopFromAnItemStopsTheDrain) {
    auto killer = Make("killer");
    killer->body = [](Tagged&) { engine::Object::DestroyImmediate(Runloop::Instance()->gameObject()); };
    Runloop::Add(killer);
    Runloop::Add(Make("never"));
    f.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"killer"}));
}

TEST_F(RunloopFixture, AFailingOperateIsLoggedAndTheRestRun) {
    testsupport::LogCapture log;
    auto bad = Make("bad"), next = Make("next");
    bad->body = [](Tagged&) { throw std::runtime_error("operate failed"); };
    Runloop::Add(bad);
    Runloop::Add(next);
    f.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"bad", "next"}));
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
    EXPECT_TRUE(log.Contains("operate failed"));
    // The failed item is not tried again: the count stays at two.
    f.Step();
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(RunloopFixture, AfterDestructionAddIsQuietAndCreateGivesNull) {
    testsupport::LogCapture log;
    auto queued = Make("queued");
    Runloop::Add(queued);
    // The item queued before the destruction is lost with the loop, and later calls must stay
    // silent, since the log is expected to be empty.
    engine::Object::DestroyImmediate(Runloop::Instance()->gameObject());
    EXPECT_TRUE(Runloop::IsDestroyed());
    Runloop::Add(Make("late"));
    EXPECT_EQ(Runloop::Create<Tagged>(), nullptr);
    f.Steps(2);
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(RunloopFixture, ReusePoolKeepsExactTypesUpToTheLimit) {
    auto rl = Runloop::Instance();
    EXPECT_EQ(rl->CreateObserverFromRecycle(typeid(Tagged)), nullptr);
    std::vector<std::shared_ptr<Tagged>> kept;
    // Fills the pool to its limit with one type, so the next two objects offered are refused.
    // Create then hands back the first one kept, and for OtherKind, which the pool cannot supply,
    // it makes a new object.
    for (int i = 0; i < Runloop::MaxRecycle; ++i) {
        kept.push_back(std::make_shared<Tagged>());
        rl->RecycleObserver(kept.back());
    }
    auto extra = std::make_shared<Tagged>();
    rl->RecycleObserver(extra);
    EXPECT_EQ(extra->resets, 0);  // the pool was full: not reset, not kept
    EXPECT_EQ(kept.front()->resets, 1);
    rl->RecycleObserver(std::make_shared<Tagged>());
    EXPECT_EQ(rl->CreateObserverFromRecycle(typeid(OtherKind)), nullptr);
    EXPECT_EQ(Runloop::Create<Tagged>(), kept.front());
    EXPECT_NE(Runloop::Create<OtherKind>(), nullptr);
}

TEST(RunloopEarly, AddBeforeTheRunLoopExistsIsHeldUntilItIsCreated) {
    FrameDriver f;
    std::vector<std::string> ran;
    // A worker's item is accepted although there is no loop yet. The first frame runs nothing, and
    // once Instance has made the loop the next frame delivers it.
    std::thread worker([&] { Runloop::Add(std::make_shared<Tagged>(&ran, "early")); });
    worker.join();
    f.Step();
    EXPECT_TRUE(ran.empty());
    Runloop::Instance();
    f.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"early"}));
}

TEST(RunloopThreads, ItemsFromManyWorkersAllRunOnTheMainThread) {
    FrameDriver f;
    Runloop::Instance();
    constexpr int kThreads = 8, kEach = 500;
    std::atomic<int> ran{0};
    std::atomic<bool> offMain{false};
    const auto mainId = std::this_thread::get_id();
    // A local struct cannot use the test's local variables directly, so it reaches them through
    // pointers.
    struct Count : RunloopObserver {
        std::atomic<int>* ran;
        std::atomic<bool>* offMain;
        std::thread::id main;
        void Operate() override {
            if (std::this_thread::get_id() != main) *offMain = true;
            ++*ran;
        }
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                auto c = std::make_shared<Count>();
                c->ran = &ran;
                c->offMain = &offMain;
                c->main = mainId;
                Runloop::Add(c);
            }
        });
    // Drain while the workers add: items added before the drain finds the queue empty run in it.
    while (ran.load() < kThreads * kEach) f.Step();
    // By now all 4000 items (8 times 500) have run, but a thread must be joined before its object
    // is destroyed or the program terminates.
    for (auto& w : workers) w.join();
    EXPECT_EQ(ran.load(), kThreads * kEach);
    EXPECT_FALSE(offMain.load());
}

TEST(AsyncDispatcher, StartupHookMakesItAndFailingActionsAreLoggedWithThePrefix) {
    testsupport::LogCapture log;
    Orv::RegisterRuntimeHooks();
    FrameDriver f;
    auto d = Orv::AsyncDispatcher::instance();
    ASSERT_TRUE(engine::IsAlive(d));
    EXPECT_EQ(d->transform()->parent()->gameObject()->GetName(), "GameApplication");
    std::vector<int> order;
    Orv::AsyncDispatcher::RunOnMainThread([&] { order.push_back(1); });
    Orv::AsyncDispatcher::RunOnMainThread([] { throw std::runtime_error("action failed"); });
    Orv::AsyncDispatcher::RunOnMainThread([&] { order.push_back(3); });
    EXPECT_TRUE(order.empty());
    f.Step();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_TRUE(log.Has(engine::LogType::Error,
                        "An exception occurred while dispatching an action on the main thread: std::runtime_error: action failed"));
}

TEST(AsyncDispatcher, RunAsyncRunsOnTheWorkerPoolAndHandsBackThroughTheMainThread) {
    Orv::RegisterRuntimeHooks();
    FrameDriver f;
    std::atomic<bool> onWorker{false};
    int result = 0;
    const auto mainId = std::this_thread::get_id();
    Orv::AsyncDispatcher::RunAsync(
        [&](std::any state) {
            onWorker = std::this_thread::get_id() != mainId;
            int v = std::any_cast<int>(state) * 2;
            // Copies v because the action runs after the worker's function may have returned.
            // result is a plain int, as only the main thread touches it.
            Orv::AsyncDispatcher::RunOnMainThread([&result, v] { result = v; });
        },
        std::any(21));
    // Waits until the worker has queued its action; a step taken earlier could find nothing to
    // run. 21 then comes back doubled as 42.
    engine::ThreadPool::WaitIdle();
    f.Step();
    EXPECT_TRUE(onWorker.load());
    EXPECT_EQ(result, 42);
}

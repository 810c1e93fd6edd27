// References dropped on worker threads: the release is queued under the lock and performed on
// the main thread; after the state closed, worker drops are simply dropped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lua/State.h"

namespace {

TEST(LuaReleaseThreadsTest, WorkersQueueReleasesTheMainThreadPerforms) {
    lua::State s;
    s.DoString("for i = 1, 64 do _G['f' .. i] = function() return i end end");
    std::vector<lua::FunctionRef> refs;
    for (int i = 1; i <= 64; ++i) refs.push_back(s.GetFunction("f" + std::to_string(i)));

    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        std::vector<lua::FunctionRef> mine(refs.begin() + w * 16, refs.begin() + (w + 1) * 16);
        workers.emplace_back([held = std::move(mine)]() mutable { held.clear(); });
    }
    refs.clear();
    for (auto& t : workers) t.join();
    EXPECT_EQ(s.PendingReleases(), 64u);
    s.DrainReleases();
    EXPECT_EQ(s.PendingReleases(), 0u);
}

TEST(LuaReleaseThreadsTest, DropsAfterTheCloseAreDropped) {
    auto s = std::make_unique<lua::State>();
    s->DoString("function f() end");
    lua::FunctionRef f = s->GetFunction("f");
    s->Close();
    std::thread worker([held = std::move(f)]() mutable { held.Reset(); });
    worker.join();
    EXPECT_EQ(s->PendingReleases(), 0u);
}

}  // namespace

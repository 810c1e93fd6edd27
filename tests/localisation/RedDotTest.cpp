/*
 * Checks that badge states handed to a bridge are queued and delivered later, on the run loop's
 * next pass, to the action set on the single shared bridge. States are queued from C++, from a
 * second thread and from Lua, while a Lua handler collects what arrives. The harness's Step is the
 * point of delivery, so results are read before and after it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "AppHarness.h"
#include "LogCapture.h"
#include "native/RedDotBrige.h"

using testsupport::AppHarness;

TEST(RedDotBrige, BadgeStatesFromAnyThreadReachTheSingleBridgesActionInOrderNextPass) {
    AppHarness app(AppHarness::Files{{"Lua64/App/Main.lua", "function Main() end"}});
    app.Run(R"(
        got = {}
        Orv.RedDotBrige.Instance.OnRedChange = function(s) got[#got + 1] = tostring(s) end
        assert(Orv.RedDotBrige.Instance == Orv.RedDotBrige.Instance)
        assert(Orv.RedDotBrige.New() ~= Orv.RedDotBrige.Instance)
    )");
    // Any bridge queues; the single one's action receives, each state once, in queue order.
    auto other = std::make_shared<Orv::RedDotBrige>();
    std::thread t([&] { other->CRedDotStateCallBack(std::string("{\"mail\":1}")); });
    // Joining before the next call fixes the queue order: the thread's state is in before the null
    // one.
    t.join();
    Orv::RedDotBrige::Instance()->CRedDotStateCallBack(std::nullopt);
    app.Run(R"(Orv.RedDotBrige.Instance:CRedDotStateCallBack("{\"shop\":0}"))");
    EXPECT_EQ(app.Eval<std::string>("table.concat(got, ';')"), "");
    app.Step();
    EXPECT_EQ(app.Eval<std::string>("table.concat(got, ';')"), "{\"mail\":1};nil;{\"shop\":0}");
}

TEST(RedDotBrige, AStateWithNoActionIsDroppedAndARaisingActionIsTheRunLoopsFailingItem) {
    AppHarness app(AppHarness::Files{{"Lua64/App/Main.lua", "function Main() end"}});
    testsupport::LogCapture log;
    Orv::RedDotBrige::Instance()->CRedDotStateCallBack(std::string("dropped"));
    // This pass uses up the state while no action is set. Only then is the handler installed, so
    // "dropped" missing from the result shows that states are not held for a later action.
    app.Step();
    app.Run(R"(
        got = {}
        Orv.RedDotBrige.Instance.OnRedChange = function(s)
          if s == "bad" then error("badge handler broke") end
          got[#got + 1] = s
        end
    )");
    Orv::RedDotBrige::Instance()->CRedDotStateCallBack(std::string("bad"));
    Orv::RedDotBrige::Instance()->CRedDotStateCallBack(std::string("after"));
    // Both states go out in one pass: the error raised for "bad" is logged and does not stop
    // "after".
    app.Step();
    EXPECT_EQ(app.Eval<std::string>("table.concat(got, ';')"), "after");
    EXPECT_TRUE(log.Contains("badge handler broke"));
}

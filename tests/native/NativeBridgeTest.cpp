#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "app/Runloop.h"
#include "native/NativeBridge.h"

using Orv::NativeBridge;
using Orv::StringDictionary;

TEST(NativeBridge, ReverseCallsRunOnTheMainThreadByClassAndMethodName) {
    testsupport::FrameDriver f;
    testsupport::LogCapture log;
    Orv::Runloop::Instance();
    std::vector<StringDictionary> got;
    NativeBridge::RegisterReverseTarget("Orv.Target", "OnCall", [&](StringDictionary& d) { got.push_back(d); });
    NativeBridge::RegisterReverseTarget("Orv.Target", "Fails", [](StringDictionary&) { throw std::runtime_error("target failed"); });

    std::thread a([] { NativeBridge::OnReverseCall("Orv.Target", "OnCall", {{"k", "1"}}); });
    a.join();
    std::thread b([] { NativeBridge::OnReverseCall("Orv.Target", "OnCall", {}); });
    b.join();
    NativeBridge::OnReverseCall("Orv.Missing", "OnCall", {});
    NativeBridge::OnReverseCall("Orv.Target", "Nope", {});
    NativeBridge::OnReverseCall("Orv.Target", "Fails", {});
    EXPECT_TRUE(got.empty());
    f.Step();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (StringDictionary{{"k", "1"}}));
    EXPECT_TRUE(got[1].empty());
    EXPECT_TRUE(log.Has(engine::LogType::Log, "NativeBridge class not found Orv.Missing"));
    EXPECT_TRUE(log.Has(engine::LogType::Log, "NativeBridge method not found Nope"));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "target failed"));
}

/*
 * Checks the switchboard between the engine's log and a chosen logger. Init stores a logger and
 * subscribes it to engine messages, Enable and Disable add and remove subscriptions of the stored
 * one, and a switch and a severity filter decide what gets through. Most tests use a recording
 * logger and send messages through the engine's Debug calls, so they see what was really
 * delivered. The last two use the file logger, including one that fails.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "LoggingFixture.h"
#include "app/FileLogger.h"
#include "app/LogSys.h"

using engine::Debug;
using engine::LogType;

namespace {

// Keeps only the message text, so repeated deliveries show up as repeated elements; the kind and
// stack trace are checked through the file logger instead.
struct Recording : ILogger {
    std::vector<std::string> got;
    void Log(const std::string& condition, const std::string&, LogType) override { got.push_back(condition); }
};

struct LogSysFixture : LoggingFixture {
    std::shared_ptr<Recording> rec = std::make_shared<Recording>();
};

// Three subscriptions exist before the disables, one from Init and two from Enable, so `copies` is
// 3 minus `disables` and never below 0: one disable leaves 2, and a fourth has nothing left to
// remove.
struct DisableCase {
    int disables;
    int copies;
};

struct LogSysDisable : LogSysFixture, ::testing::WithParamInterface<DisableCase> {};

}  // namespace

TEST_P(LogSysDisable, EachEnableAddsACopyAndEachDisableRemovesOne) {
    LogSys::Init(rec, true);
    LogSys::Enable();
    LogSys::Enable();
    for (int i = 0; i < GetParam().disables; ++i) LogSys::Disable();
    Debug::Log("m");
    EXPECT_EQ(rec->got, std::vector<std::string>(static_cast<std::size_t>(GetParam().copies), "m"));
}

INSTANTIATE_TEST_SUITE_P(Subscriptions, LogSysDisable,
                         ::testing::Values(DisableCase{0, 3}, DisableCase{1, 2}, DisableCase{3, 0}, DisableCase{4, 0}),
                         [](const auto& info) { return "Disable" + std::to_string(info.param.disables); });

// Init with a bool alone works the switch and keeps the logger. The switch acts ahead of both
// receivers, so "hidden" is missing from the engine capture as well as from the logger.
TEST_F(LogSysFixture, TheSwitchDropsMessagesForTheEngineLogAndTheLogger) {
    testsupport::LogCapture engineLog;
    LogSys::Init(rec, true);
    EXPECT_TRUE(LogSys().IsOpen());
    LogSys::Init(false);
    // A new LogSys object sees the change, so the switch is shared state and not a member of one
    // object.
    EXPECT_FALSE(LogSys().IsOpen());
    Debug::LogError("hidden");
    LogSys::Init(true);
    Debug::LogError("shown");
    EXPECT_EQ(rec->got, (std::vector<std::string>{"shown"}));
    EXPECT_EQ(engineLog.Messages(), (std::vector<std::string>{"shown"}));
}

TEST_F(LogSysFixture, EnableAndDisableDoNothingWithoutALogger) {
    LogSys::Enable();
    LogSys::Disable();
    EXPECT_EQ(LogSys::Logger(), nullptr);
    LogSys::Init(rec, true);
    EXPECT_EQ(LogSys::Logger(), rec);
    Debug::Log("once");
    // Exactly one copy: the Enable made before a logger existed was not remembered and applied
    // later.
    EXPECT_EQ(rec->got, (std::vector<std::string>{"once"}));
}

TEST_F(LogSysFixture, TheFilterDropsLessSevereKinds) {
    LogSys::Init(rec, true);
    // The given kind itself still passes; of the four messages below only the plain log is
    // dropped.
    LogSys::Filter(LogType::Warning);
    Debug::Log("log");
    Debug::LogWarning("warning");
    Debug::LogError("error");
    Debug::LogException("exception", "");
    EXPECT_EQ(rec->got, (std::vector<std::string>{"warning", "error", "exception"}));
}

TEST_F(LogSysFixture, AReplacedLoggerKeepsItsSubscriptionsAndDisableTouchesTheStoredOne) {
    auto second = std::make_shared<Recording>();
    LogSys::Init(rec, true);
    LogSys::Init(second, true);
    Debug::Log("both");
    LogSys::Disable();
    // The first Disable removed the only subscription of `second`. This one finds none left and
    // does not fall back to `rec`, which therefore still gets "first only".
    LogSys::Disable();
    Debug::Log("first only");
    EXPECT_EQ(rec->got, (std::vector<std::string>{"both", "first only"}));
    EXPECT_EQ(second->got, (std::vector<std::string>{"both"}));
}

TEST_F(LogSysFixture, TheFileLogGetsEveryEngineMessageWithItsKindAndStack) {
    LogSys::Init(FileLogger::Instance(), true);
    Debug::LogError("first");
    Debug::LogException("second", "at Main");
    const std::string body = Body();
    // The error has no stack trace, so an empty line follows it, while the exception's trace takes
    // that place in the check below.
    EXPECT_NE(body.find("] Error: first\n\n"), std::string::npos) << body;
    EXPECT_NE(body.find("] Exception: second\nat Main\n"), std::string::npos) << body;
}

TEST_F(LogSysFixture, AFileLoggerThatFailsInsideTheEngineNoticeReachesNoCaller) {
    // The folder does not exist, so each write by the file logger raises.
    engine::Application::SetPersistentDataPath((data / "missing").string());
    testsupport::LogCapture engineLog;
    LogSys::Init(std::make_shared<FileLogger>(), true);
    EXPECT_NO_THROW(Debug::LogError("still delivered"));
    // The failure is contained inside the notice: the caller sees no exception, and the engine
    // capture still receives the message.
    EXPECT_TRUE(engineLog.Has(LogType::Error, "still delivered"));
}

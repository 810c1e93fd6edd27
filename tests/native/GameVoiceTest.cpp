// Voice chat for framework code: the operations forward to the library and return its codes;
// the nine reports reach the registry's object's callbacks on the main thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "ZaruzerControl.h"
#include "app/Runloop.h"
#include "native/GameVoice.h"
#include "native/SDKCenter.h"

using Orv::GameVoice;
using Orv::SDKCenter;
using testing::ElementsAre;
using testsupport::Zaruzer;

// Fires one of the library's voice reports by its slot number. FIRE(5, 0, "/x") looks up
// ZaruzerCtlFire_CGameVoiceSetCallback_5 and calls it with (1, 0, "/x"); the leading 1 is the same
// for every report. The index is pasted into both the type and the name, so it must be a literal
// digit, as a variable would be pasted by its own name. Taking the type from the declaration makes
// the compiler check the arguments of each report.
#define FIRE(index, ...)                                                                                     \
    Zaruzer::Control<decltype(&::ZaruzerCtlFire_CGameVoiceSetCallback_##index)>(                           \
        "ZaruzerCtlFire_CGameVoiceSetCallback_" #index)(1, __VA_ARGS__)

namespace {
// Writes an absent text as "nil", so that it stays distinct from an empty one in the expected
// strings.
std::string Show(const std::optional<std::string>& t) { return t ? *t : "nil"; }
}  // namespace

// The first request for the voice object creates it, which initialises the library and then hands
// over all the callbacks in a single call.
TEST(GameVoice, RegistersItsNineReportsWhenMadeAndForwardsEveryOperation) {
    auto voice = SDKCenter::GetGameVoice();
    EXPECT_THAT(Zaruzer::Calls("CGameVoice"),
                ElementsAre("CGameVoiceInit()", "CGameVoiceSetCallback(fn, fn, fn, fn, fn, fn, fn, fn, fn)"));
    // Clears the two calls of the construction, so the list checked at the end starts with the
    // first operation.
    Zaruzer::Reset();
    // Scripted answers. The boolean queries are true for 1 and false for 2, so a nonzero answer
    // alone is not enough. An integer such as -7 comes back unchanged, and a function with no
    // scripted answer gives 0.
    Zaruzer::AnswerInteger("CGameVoiceIsDefault", 2);
    Zaruzer::AnswerInteger("CGameVoiceIsCompleteSuccess", 1);
    Zaruzer::AnswerInteger("CGameVoiceJoinTeamRoom", -7);
    Zaruzer::AnswerInteger("CGameVoiceGetMicLevel", 55);
    EXPECT_FALSE(voice->IsDefault());
    EXPECT_TRUE(voice->IsCompleteSuccess(0));
    EXPECT_FALSE(voice->IsVoiceSuccess(0));
    EXPECT_EQ(voice->JoinTeamRoom("r", 100), -7);
    // The flag crosses as an integer, so the two calls are recorded as GetMicLevel(1) and
    // GetMicLevel(0).
    EXPECT_EQ(voice->GetMicLevel(true), 55);
    EXPECT_EQ(voice->GetMicLevel(false), 55);
    // An absent id is forwarded as null and is not refused or turned into an empty string.
    voice->SetOpenId(std::nullopt);
    EXPECT_EQ(voice->DownloadRecordedFile("id", "/p", 5), 0);
    EXPECT_EQ(voice->SpeechToText("id", 3, 2), 0);
    voice->SetMode(1);
    EXPECT_THAT(Zaruzer::Calls("CGameVoice"),
                ElementsAre("CGameVoiceIsDefault()", "CGameVoiceIsCompleteSuccess(0)", "CGameVoiceIsVoiceSuccess(0)",
                            "CGameVoiceJoinTeamRoom(\"r\", 100)", "CGameVoiceGetMicLevel(1)", "CGameVoiceGetMicLevel(0)",
                            "CGameVoiceSetOpenId(null)", "CGameVoiceDownloadRecordedFile(\"id\", \"/p\", 5)",
                            "CGameVoiceSpeechToText(\"id\", 3, 2)", "CGameVoiceSetMode(1)"));
}

// Every report gets a callback that writes its name and fields into one string. Comparing the
// whole list then checks the routing, the order of the fields and the order of delivery at once.
TEST(GameVoice, EachReportReachesItsCallbackWithItsOwnFieldsOnTheMainThread) {
    testsupport::FrameDriver f;
    auto runloop = Orv::Runloop::Instance();
    auto voice = SDKCenter::GetGameVoice();
    const auto mainId = std::this_thread::get_id();
    std::vector<std::string> got;
    // A callback on the wrong thread still records its text, but with a suffix that makes the
    // final comparison fail and shows the cause in the output.
    auto note = [&](std::string s) {
        if (std::this_thread::get_id() != mainId) s += " (off the main thread)";
        got.push_back(std::move(s));
    };
    using T = std::optional<std::string>;
    voice->SetDidJoinRoomCallback(GameVoice::DidJoinRoomDelegate::FromFunction(
        [&](int32_t c, T room, int32_t m) { note("join " + std::to_string(c) + " " + Show(room) + " " + std::to_string(m)); }));
    voice->SetDidStatusUpdateCallback(GameVoice::DidStatusUpdateDelegate::FromFunction(
        [&](int32_t s, T room, int32_t m) { note("status " + std::to_string(s) + " " + Show(room) + " " + std::to_string(m)); }));
    voice->SetDidQuitRoomCallback(GameVoice::DidQuitRoomDelegate::FromFunction(
        [&](int32_t c, T room) { note("quit " + std::to_string(c) + " " + Show(room)); }));
    voice->SetDidUpdloadFileCallback(GameVoice::DidUpdloadFileDelegate::FromFunction(
        [&](int32_t c, T p, T id) { note("upload " + std::to_string(c) + " " + Show(p) + " " + Show(id)); }));
    voice->SetDidDownloadFileCallback(GameVoice::DidDownloadFileDelegate::FromFunction(
        [&](int32_t c, T p, T id) { note("download " + std::to_string(c) + " " + Show(p) + " " + Show(id)); }));
    voice->SetDidPlayRecordedFileCallback(GameVoice::DidPlayRecordedFileDelegate::FromFunction(
        [&](int32_t c, T p) { note("play " + std::to_string(c) + " " + Show(p)); }));
    voice->SetDidApplyMessageKeyCallback(
        GameVoice::DidApplyMessageKeyDelegate::FromFunction([&](int32_t c) { note("key " + std::to_string(c)); }));
    voice->SetDidSpeechToTextCallback(GameVoice::DidSpeechToTextDelegate::FromFunction(
        [&](int32_t c, T id, T r) { note("speech " + std::to_string(c) + " " + Show(id) + " " + Show(r)); }));
    voice->SetDidStreamSpeechToTextCallback(GameVoice::DidStreamSpeechToTextDelegate::FromFunction(
        [&](int32_t c, int32_t e, T r) { note("stream " + std::to_string(c) + " " + std::to_string(e) + " " + Show(r)); }));
    // Fields within a report mostly carry different values, so swapped ones would show. The null
    // cases check that absence survives the trip: slot 4 with a null and an empty text gives
    // "download 4 nil " with a trailing space.
    struct Case {
        std::function<int32_t()> fire;
        const char* expected;
    } cases[] = {
        {[] { return FIRE(0, 0, "r", 7); }, "join 0 r 7"},
        {[] { return FIRE(0, 3, nullptr, -1); }, "join 3 nil -1"},
        {[] { return FIRE(1, 2, "room", 9); }, "status 2 room 9"},
        {[] { return FIRE(2, 1, "r"); }, "quit 1 r"},
        {[] { return FIRE(3, 0, "/a.amr", "f1"); }, "upload 0 /a.amr f1"},
        {[] { return FIRE(4, 4, nullptr, ""); }, "download 4 nil "},
        {[] { return FIRE(5, 0, "/b.amr"); }, "play 0 /b.amr"},
        {[] { return FIRE(6, 12); }, "key 12"},
        {[] { return FIRE(7, 0, "f2", "hello"); }, "speech 0 f2 hello"},
        {[] { return FIRE(8, 0, 42, "partial"); }, "stream 0 42 partial"},
        {[] { return FIRE(8, 1, 0, nullptr); }, "stream 1 0 nil"},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        // The result 1 shows that the report was fired. The expected list is built in the same
        // order, so delivery has to follow firing order.
        ASSERT_EQ(c.fire(), 1) << c.expected;
        expected.push_back(c.expected);
    }
    // Nothing may arrive before the frame step: the reports only wait in the run loop until then,
    // and afterwards the queue has to be empty.
    EXPECT_TRUE(got.empty());
    f.Step();
    EXPECT_EQ(got, expected);
    EXPECT_EQ(runloop->QueuedCount(), 0u);
}

// The order of the three reports matters: one whose callback throws, one with no callback, then
// one that counts. A count of 1 shows that neither of the first two stops the rest of the queue.
TEST(GameVoice, ARaisingCallbackIsLoggedWithItsPrefixAndAnUnsetOneDropsTheResult) {
    testsupport::LogCapture log;
    testsupport::FrameDriver f;
    auto runloop = Orv::Runloop::Instance();
    auto voice = SDKCenter::GetGameVoice();
    int keys = 0;
    voice->SetDidPlayRecordedFileCallback(GameVoice::DidPlayRecordedFileDelegate::FromFunction(
        [](int32_t, std::optional<std::string>) { throw std::runtime_error("player gone"); }));
    voice->SetDidApplyMessageKeyCallback(GameVoice::DidApplyMessageKeyDelegate::FromFunction([&](int32_t) { ++keys; }));
    ASSERT_EQ(FIRE(5, 0, "/x"), 1);
    ASSERT_EQ(FIRE(0, 0, "unset", 1), 1);
    ASSERT_EQ(FIRE(6, 0), 1);
    f.Step();
    EXPECT_EQ(keys, 1);
    // A failing voice callback is logged as a Warning under the name of its own report, which is
    // how a maintainer can tell which callback broke.
    EXPECT_TRUE(log.Has(engine::LogType::Warning, "CGameVoiceDidPlayRecordedFileError: player gone"));
    GameVoice::Operate(29, 0, {}, 0, {}, {}, 0, {});  // not a voice event
    EXPECT_EQ(keys, 1);
}

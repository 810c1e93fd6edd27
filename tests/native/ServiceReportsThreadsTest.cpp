// Sharing, ad, token and voice reports fired from many library threads at once, while the main thread
// reads and writes the kept token: every report reaches its callback on the main thread, each
// thread's in the order it fired them.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "FrameDriver.h"
#include "ZaruzerControl.h"
#include "app/Runloop.h"
#include "native/Admob.h"
#include "native/GameVoice.h"
#include "native/RemotePush.h"
#include "native/SDKCenter.h"
#include "native/Share.h"

using Orv::SDKCenter;
using testsupport::Zaruzer;

// The index must be a literal because it is pasted into a name: CShareSetCallback with 0 gives
// ZaruzerCtlFire_CShareSetCallback_0, used both for the function type and for the lookup by text.
// The leading 0 makes the report run on the calling thread, so each test thread has an order of
// its own to check.
#define FIRE_ON_THIS_THREAD(setter, index, ...)                                                                   \
    Zaruzer::Control<decltype(&::ZaruzerCtlFire_##setter##_##index)>("ZaruzerCtlFire_" #setter "_" #index)(0, \
                                                                                                   __VA_ARGS__)

TEST(ServiceThreads, ShareAdTokenAndVoiceReportsFromSeveralThreadsArriveOnTheMainThreadInEachThreadsOrder) {
    testsupport::FrameDriver f;
    auto runloop = Orv::Runloop::Instance();  // reports queued before it exists would be dropped
    const auto mainId = std::this_thread::get_id();
    bool offMain = false;
    std::map<std::string, std::vector<int>> seen;  // by kind and thread
    // Shared by the four callbacks. Kind and thread together form the key, for example "ad2", so
    // the order is checked separately for each pair.
    auto note = [&](const std::string& key, int n) {
        offMain |= std::this_thread::get_id() != mainId;
        seen[key].push_back(n);
    };
    // The text is "2:x" for thread 2, so the key becomes "share2" and the code carries the number.
    // The text is never empty, so an error object arrives even for number 0.
    SDKCenter::GetShare()->SetDidShareFinishCallback(Orv::Share::DidShareFinish::FromFunction([&](Orv::ErrorPtr e) {
        ASSERT_TRUE(e);
        auto text = e->Description().value_or("");
        note("share" + text.substr(0, text.find(':')), e->Code());
    }));
    SDKCenter::GetAdmob()->SetDidUserEarnedRewardCallback(
        Orv::Admob::DidUserEarnedReward::FromFunction([&](std::optional<std::string> type, int32_t amount) {
            note("ad" + type.value_or("?"), amount);
        }));
    // A token has only one text to carry both parts: "3:17" is split at the colon into the key
    // "token3" and the number 17.
    SDKCenter::GetRemotePush()->SetDidRegisterFinishCallback(
        Orv::RemotePush::DidRegisterFinish::FromFunction([&](std::optional<std::string> token) {
            const auto& t = token.value_or("?");
            note("token" + t.substr(0, t.find(':')), std::stoi(t.substr(t.find(':') + 1)));
        }));
    SDKCenter::GetGameVoice()->SetDidJoinRoomCallback(Orv::GameVoice::DidJoinRoomDelegate::FromFunction(
        [&](int32_t, std::optional<std::string> room, int32_t member) { note("voice" + room.value_or("?"), member); }));
    // Four kinds, four threads and thirty reports make 480 queued items.
    constexpr int kThreads = 4, kReports = 30;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &go] {
            while (!go.load()) std::this_thread::yield();
            const std::string id = std::to_string(t);
            for (int n = 0; n < kReports; ++n) {
                // The temporary strings end with this statement while delivery waits for the
                // frame, so a queued report has to own its text and cannot keep the pointer.
                FIRE_ON_THIS_THREAD(CShareSetCallback, 0, (id + ":x").c_str(), n);
                FIRE_ON_THIS_THREAD(CAdmobSetCallback, 5, id.c_str(), n);
                FIRE_ON_THIS_THREAD(CRemotePushSetCallback, 0, (id + ":" + std::to_string(n)).c_str());
                FIRE_ON_THIS_THREAD(CGameVoiceSetCallback, 0, 0, id.c_str(), n);
            }
        });
    }
    go = true;
    // Competes with the token reports for the kept token, writing at i = 0, 50, 100 and 150. The
    // callback must still receive the token of its own report, whatever is kept by then.
    for (int i = 0; i < 200; ++i) {
        (void)Orv::RemotePush::Token();
        if (i % 50 == 0) Orv::RemotePush::SetToken("main");
    }
    for (auto& t : threads) t.join();
    f.Step();
    EXPECT_FALSE(offMain);
    // Four kinds times four threads gives 16 keys; fewer would mean that a whole series was lost.
    ASSERT_EQ(seen.size(), static_cast<size_t>(4 * kThreads));
    for (const auto& [key, ns] : seen) {
        ASSERT_EQ(ns.size(), static_cast<size_t>(kReports)) << key;
        for (int n = 0; n < kReports; ++n) EXPECT_EQ(ns[n], n) << key;
    }
    EXPECT_EQ(runloop->QueuedCount(), 0u);
}

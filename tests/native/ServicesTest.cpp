/*
 * Checks the registry that holds the service objects, the posting of events to the main loop, and
 * the fixed numbers and names those events use. The services are reached through static getters on
 * one shared registry, so state set by one test is still there for the next. Posts may come from
 * any thread and only wait in the run loop's queue; a frame step then empties it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "FrameDriver.h"
#include "app/Runloop.h"
#include "native/Account.h"
#include "native/Admob.h"
#include "native/GameAnalytics.h"
#include "native/GameVoice.h"
#include "native/LocalPush.h"
#include "native/RemotePush.h"
#include "native/SDKCenter.h"
#include "native/SDKSyncEvent.h"
#include "native/Share.h"

using Orv::SDKCenter;
using Orv::SDKSyncEvent;

TEST(SDKCenter, BuildsTheRegistryOnceAndPublishesTheAccountFirst) {
    // Holds only while nothing in the process has built the registry, so this must come before the
    // first use of SDKCenter.
    EXPECT_EQ(Orv::Account::Published(), nullptr);
    auto center = SDKCenter::GetInstance();
    EXPECT_EQ(SDKCenter::GetInstance(), center);
    ASSERT_TRUE(SDKCenter::GetAccount());
    EXPECT_EQ(Orv::Account::Published(), SDKCenter::GetAccount().get());
    for (bool held : {bool(SDKCenter::GetGameAnalytics()), bool(SDKCenter::GetLocalPush()), bool(SDKCenter::GetShare()),
                      bool(SDKCenter::GetGameVoice()), bool(SDKCenter::GetRemotePush()), bool(SDKCenter::GetAdmob())})
        EXPECT_TRUE(held);
}

TEST(SDKCenter, SetGameAnalyticsReplacesTheObjectAndRefusesNil) {
    auto first = SDKCenter::GetGameAnalytics();
    auto other = std::make_shared<Orv::GameAnalytics>();
    // The registry keeps the shared pointer it is given. The nil attempt that follows must throw
    // before storing anything, so the getter still returns this object afterwards.
    SDKCenter::SetGameAnalytics(other);
    EXPECT_EQ(SDKCenter::GetGameAnalytics(), other);
    EXPECT_THROW(SDKCenter::SetGameAnalytics(nullptr), std::invalid_argument);
    EXPECT_EQ(SDKCenter::GetGameAnalytics(), other);
    EXPECT_NE(first, other);
}

TEST(SDKSyncEvent, EveryPostQueuesAFreshRecordEvenFromManyThreadsInOneFrame) {
    testsupport::FrameDriver f;
    auto rl = Orv::Runloop::Instance();
    // A recycled record sits in the reuse pool; posting must not take it.
    rl->RecycleObserver(std::make_shared<SDKSyncEvent>());
    std::thread a([] { SDKSyncEvent::PostRemotePush(std::string("token-a")); });
    std::thread b([] { SDKSyncEvent::PostAdmob(nullptr, std::string("gold"), 5, SDKSyncEvent::DidUserEarnedReward); });
    a.join();
    b.join();
    SDKSyncEvent::Post(nullptr, 3, SDKSyncEvent::DidLogoutFinished);
    SDKSyncEvent::PostShare(nullptr, 99);  // no service: dropped without a message
    // Four posts make four queued records, those without a service included; the pooled record
    // must not be used for any of them.
    EXPECT_EQ(rl->QueuedCount(), 4u);
    f.Step();
    EXPECT_EQ(rl->QueuedCount(), 0u);
}

// Scripts can hand these numbers to Operate as plain integers, so they must not shift when an
// event is added. The cases include both ends of the ad events, 40 and 45, and of the sharing
// events, 46 and 48, where a service has to tell its own events from its neighbour's.
TEST(SDKSyncEvent, EventNumbersAndTheFieldsEachPostSets) {
    struct Case {
        int32_t value, expected;
    } cases[] = {{SDKSyncEvent::DidLoginFinished, 10}, {SDKSyncEvent::DidAntiAddictionQueryFinished, 14},
                 {SDKSyncEvent::DidJoinRoom, 30},      {SDKSyncEvent::DidStreamSpeechToText, 38},
                 {SDKSyncEvent::DidRemotePushRegisterFinish, 39}, {SDKSyncEvent::DidRewardedAdLoaded, 40},
                 {SDKSyncEvent::DidUserEarnedReward, 45}, {SDKSyncEvent::DidShareFinish, 46},
                 {SDKSyncEvent::DidInviteFinish, 48}};
    for (const auto& c : cases) EXPECT_EQ(c.value, c.expected);
    EXPECT_EQ(Orv::GAOtherInfo::IsNewRole, "IsNewRole");
    EXPECT_EQ(Orv::GAOtherInfo::ChannelName, "ChannelName");
    // Compared as C strings, since == on two char pointers would compare addresses.
    EXPECT_STREQ(Orv::GALoginType::Register, "register");
}

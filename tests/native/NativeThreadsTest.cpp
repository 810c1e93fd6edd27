// Native results from many library threads at once: reverse calls and service results reach
// the main thread, each thread's in its order.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "FrameDriver.h"
#include "ZaruzerControl.h"
#include "app/Runloop.h"
#include "java/JavaHost.h"
#include "native/NativeBridge.h"
#include "native/PermissionManager.h"
#include "native/SlashManager.h"
#include "native/SDKCenter.h"
#include "native/SDKSyncEvent.h"

using Orv::NativeBridge;
using Orv::StringDictionary;
using testsupport::Zaruzer;

// Six threads each send forty numbered calls to one registered target. The order between threads
// is left open; what is checked is that no call is lost, that the numbers of one thread stay
// ascending, and that the target runs on the main thread.
TEST(NativeThreads, ReverseCallsFromSeveralThreadsAtOnceAllRunOnTheMainThreadInEachThreadsOrder) {
    testsupport::FrameDriver f;
    auto rl = Orv::Runloop::Instance();
    NativeBridge::Init();
    Orv::SDKCenter::GetInstance();  // the account is published before any report could come
    const auto mainId = std::this_thread::get_id();
    std::map<std::string, std::vector<int>> seen;
    bool offMain = false;
    // The target only notes what it saw and the checks come after the frame. The map is keyed by
    // the sending thread's number, so mixed arrivals can still be judged thread by thread.
    NativeBridge::RegisterReverseTarget("Orv.Threads", "OnCall", [&](StringDictionary& d) {
        offMain |= std::this_thread::get_id() != mainId;
        seen[d.Find("thread")->value()].push_back(std::stoi(d.Find("n")->value()));
    });
    constexpr int kThreads = 6, kCalls = 40;
    // The threads spin on this flag until all have been created. Otherwise the first could finish
    // its forty calls before the last one starts, and nothing would overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &go] {
            while (!go.load()) std::this_thread::yield();
            for (int n = 0; n < kCalls; ++n) {
                const std::string thread = std::to_string(t), num = std::to_string(n);
                Zaruzer::FireReverseCall(false, "Orv.Threads", "OnCall", {{"thread", thread}, {"n", num}});
                // Posts at n = 0, 10, 20 and 30, so 24 in all, put a second kind of item into the
                // same queue between the reverse calls.
                if (n % 10 == 0) Orv::SDKSyncEvent::PostRemotePush(num);
            }
        });
    }
    // The main thread keeps the library busy meanwhile: dictionaries to it, forward calls.
    java::JavaHost::RegisterStatic("com/orv/T", "ping", [](const java::StringMap&) { return java::Value::Int(1); });
    go = true;
    auto d = std::make_shared<StringDictionary>(StringDictionary{{"k", "v"}});
    for (int i = 0; i < 50; ++i) EXPECT_EQ(NativeBridge::CallStaticIntMethod("com/orv/T", "ping", d), 1);
    // Joining before the step means everything is queued by then, so one frame must deliver it
    // all.
    for (auto& t : threads) t.join();
    f.Step();
    EXPECT_FALSE(offMain);
    // A thread whose calls were all lost would have no key in the map, and the loop below would
    // pass over it silently.
    ASSERT_EQ(seen.size(), static_cast<size_t>(kThreads));
    for (const auto& [thread, ns] : seen) {
        ASSERT_EQ(ns.size(), static_cast<size_t>(kCalls)) << thread;
        // The position equals the number sent, so a swapped, missing or doubled call fails at its
        // index.
        for (int n = 0; n < kCalls; ++n) EXPECT_EQ(ns[n], n) << thread;
    }
    EXPECT_EQ(rl->QueuedCount(), 0u);
    // Counts the dictionaries of both directions: those of the reverse calls and those of the
    // fifty forward calls.
    EXPECT_EQ(Zaruzer::DictionariesLive(), 0);
}

TEST(NativeThreads, PermissionAndSplashAnswersFromLibraryThreadsRunTheirCallbacksOnTheMainThread) {
    testsupport::FrameDriver f;
    Orv::Runloop::Instance();
    NativeBridge::Init();
    auto activity = std::make_shared<java::Object>("Activity");
    // The last check expects exactly one call under this spelling, so the name has to be kept the
    // same in both places.
    activity->RegisterMethod("InitalizeSdkInGameApp", [](const std::vector<java::Value>&) { return java::Value{}; });
    java::HostActivity::SetCurrent(activity);
    const auto mainId = std::this_thread::get_id();
    std::vector<std::string> ran;
    // The thread is compared inside each callback, and the name is recorded so that a callback
    // that never ran, or ran twice, shows in the final list.
    auto note = [&](const char* what) {
        EXPECT_EQ(std::this_thread::get_id(), mainId);
        ran.push_back(what);
    };
    Orv::PermissionManager::DidPermissionGranted =
        Orv::PermissionManager::DidPermissionGrantedDelegate::FromFunction([&] { note("granted"); });
    Orv::PermissionManager::DidPermissionDenied =
        Orv::PermissionManager::DidPermissionDeniedDelegate::FromFunction([&] { note("denied"); });
    Orv::SlashManager::DidAllSplashFinished =
        Orv::SlashManager::DidAllSplashFinishedDelegate::FromFunction([&] { note("splash"); });
    // The three answers race with each other, so their order in the queue is not fixed; that is
    // why the list is sorted before it is compared.
    std::thread a([] { Zaruzer::FireReverseCall(true, "Orv.PermissionManager", "OnPermissionGranted", {}); });
    std::thread b([] { Zaruzer::FireReverseCall(true, "Orv.PermissionManager", "OnPermissionDenied", {}); });
    std::thread c([] { Zaruzer::FireReverseCall(true, "Orv.SlashManager", "OnAllSplashFinish", {}); });
    a.join();
    b.join();
    c.join();
    // The callbacks capture local variables and run in this frame, after the threads have been
    // joined.
    f.Step();
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (std::vector<std::string>{"denied", "granted", "splash"}));
    EXPECT_EQ(activity->Calls(), std::vector<std::string>{"InitalizeSdkInGameApp()"});
}

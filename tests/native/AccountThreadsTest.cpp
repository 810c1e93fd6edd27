// Account reports from library threads: one that comes while the registry is still being built
// stores into the published account and builds no second registry; many at once all arrive.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "AppHarness.h"
#include "ZaruzerControl.h"
#include "native/Account.h"
#include "native/SDKCenter.h"

using testsupport::AppHarness;
using testsupport::Zaruzer;

namespace {
using IntFire = int32_t (*)(int32_t, int32_t);
const char* kMain = "function Main() end";
}  // namespace

TEST(AccountThreads, ALogoutReportDuringTheRegistrysConstructionStoresIntoThePublishedAccount) {
    AppHarness app(AppHarness::Files{{"Lua64/App/Main.lua", kMain}});
    // When the registry hands the library its reports, the library at once reports a logout
    // from a thread of its own (joined before the hand-over returns).
    Zaruzer::Control<decltype(&ZaruzerCtlReactFire)>("ZaruzerCtlReactFire")("CAccountSetCallback", "CAccountSetCallback", 2, 3,
                                                                           nullptr);
    std::vector<int32_t> delivered;
    auto account = Orv::SDKCenter::GetAccount();
    account->SetDidLogoutFinishedCallback(Orv::Account::DidLogoutFinished::FromFunction(
        [&](int32_t from) { delivered.push_back(from * 100 + Orv::Account::GetLogoutFrom()); }));
    EXPECT_EQ(account->logoutFrom(), 3);
    EXPECT_THAT(Zaruzer::Calls("CAccountInit"), testing::SizeIs(1));  // one registry
    app.Step();
    EXPECT_THAT(delivered, testing::ElementsAre(303));
}

TEST(AccountThreads, ReportsFromManyThreadsAtOnceAllReachTheMainThread) {
    AppHarness app(AppHarness::Files{{"Lua64/App/Main.lua", kMain}});
    auto account = Orv::SDKCenter::GetAccount();
    std::vector<int32_t> results;
    account->SetDidAntiAddictionQueryFinishedCallback(
        Orv::Account::DidAntiAddictionQueryFinished::FromFunction([&](int32_t r) { results.push_back(r); }));
    auto anti = Zaruzer::Control<IntFire>("ZaruzerCtlFire_CAccountSetCallback_4");
    auto logout = Zaruzer::Control<IntFire>("ZaruzerCtlFire_CAccountSetCallback_2");
    constexpr int kThreads = 6, kReports = 30;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            for (int n = 0; n < kReports; ++n) {
                anti(0, t * 1000 + n);
                logout(0, t);
            }
        });
    go = true;
    for (int i = 0; i < 20; ++i) app.Step();  // the main thread runs frames meanwhile
    for (auto& t : threads) t.join();
    app.Step();
    ASSERT_EQ(results.size(), static_cast<size_t>(kThreads * kReports));
    // Each thread's reports in its order.
    std::vector<int> next(kThreads, 0);
    for (int32_t r : results) {
        const int t = r / 1000;
        EXPECT_EQ(r % 1000, next[t]++);
    }
    EXPECT_GE(account->logoutFrom(), 0);
    EXPECT_LT(account->logoutFrom(), kThreads);
}

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ReachabilityFixture.h"

// The player may set the network state from its own thread while the main thread polls: every
// report is a real change, the reports chain, and the last one names the final state.
TEST_F(ReachabilityFixture, AStateSetFromAnotherThreadIsPolledConsistently) {
    std::atomic<bool> stop{false};
    std::thread flipper([&] {
        int i = 0;
        while (!stop.load()) Set(static_cast<Net>(i++ % 3));
    });
    for (int i = 0; i < 40; ++i) Poll();
    stop = true;
    flipper.join();
    Set(Net::ReachableViaCarrierDataNetwork);
    Poll();

    int last = 2;
    for (const auto& [from, to] : changes) {
        EXPECT_EQ(from, last);
        EXPECT_NE(from, to);
        last = to;
    }
    EXPECT_EQ(last, 1);
}

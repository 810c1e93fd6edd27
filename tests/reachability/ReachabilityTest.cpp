/*
 * Runs the reachability watcher on simulated frames and checks which status changes it reports. A
 * test sets the network state, steps the clock, and compares the (last, current) pairs that the
 * fixture's callback collected. States appear as integers: 2 is the local area network the fixture
 * starts on, 1 is carrier data, 0 is not reachable. A change becomes visible only at a poll, so
 * the state must be set before the frames that complete a 1.5 s interval.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "LogCapture.h"
#include "ReachabilityFixture.h"
#include "app/TimerLoop.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Time.h"

using Orv::Reachability;

TEST_F(ReachabilityFixture, TheWatcherHangsUnderGameApplication) {
    EXPECT_EQ(watcher->gameObject()->GetName(), "Reachability");
    EXPECT_EQ(watcher->transform()->parent()->gameObject()->GetName(), "GameApplication");
    EXPECT_EQ(Reachability::Instance(), watcher);
}

TEST_F(ReachabilityFixture, EachPollReportsTheStateItSeesAgainstTheLastOneSeen) {
    Set(Net::ReachableViaCarrierDataNetwork);  // Wi-Fi off, carrier data on
    Poll();
    EXPECT_EQ(changes, (std::vector<Change>{{2, 1}}));
    Set(Net::NotReachable);  // data off too
    // Two half-second frames reach only 1.0 s of the 1.5 s interval, so nothing new may be
    // recorded yet; the single step below completes it.
    f.Steps(2, 0.5f);
    EXPECT_EQ(changes.size(), 1u) << "reported before the poll";
    f.Step(0.5f);
    EXPECT_EQ(changes, (std::vector<Change>{{2, 1}, {1, 0}}));
}

TEST_F(ReachabilityFixture, AChangeRevertedBetweenPollsIsNotReported) {
    // The state is lost at 0.5 s and restored at 1.0 s, both before the first poll at 1.5 s. The
    // remaining frames run to 3.0 s, so two polls pass and both still see the starting state.
    f.Step(0.5f);
    Set(Net::NotReachable);
    f.Step(0.5f);
    Set(Net::ReachableViaLocalAreaNetwork);
    f.Steps(4, 0.5f);
    EXPECT_TRUE(changes.empty());
}

TEST_F(ReachabilityFixture, AnHourWithoutChangeReportsNothing) {
    f.Steps(3600, 1.0f);
    EXPECT_TRUE(changes.empty());
}

TEST_F(ReachabilityFixture, TheCurrentStatusIsReadAtOnce) {
    Set(Net::NotReachable);
    EXPECT_EQ(watcher->CurNetStatus(), 0);
    EXPECT_TRUE(changes.empty());
}

TEST_F(ReachabilityFixture, ACallbackSetAfterAPolledChangeDoesNotReplayIt) {
    watcher->DidStatusChangeCallback = nullptr;
    Set(Net::NotReachable);
    // This poll has nobody to tell, yet it must still move the last seen state from 2 to 0. That
    // is why the later report reads {0, 1} and not {2, 1}.
    Poll();
    watcher->DidStatusChangeCallback = Recorder();
    Poll();
    EXPECT_TRUE(changes.empty());
    Set(Net::ReachableViaCarrierDataNetwork);
    Poll();
    EXPECT_EQ(changes, (std::vector<Change>{{0, 1}}));
}

TEST_F(ReachabilityFixture, PollsInUnscaledTime) {
    // With a scale of zero, scaled time stands still, so a poll timed by it would never come.
    engine::Time::setTimeScale(0);
    Set(Net::NotReachable);
    Poll();
    EXPECT_EQ(changes, (std::vector<Change>{{2, 0}}));
}

TEST_F(ReachabilityFixture, AFailingNoticeIsLoggedNotRepeatedAndPollingGoesOn) {
    testsupport::LogCapture log;
    watcher->DidStatusChangeCallback = StatusCallback([this](int last, int cur) {
        changes.emplace_back(last, cur);
        throw std::runtime_error("script failed");
    });
    Set(Net::NotReachable);
    Poll();
    // The second poll sees the same state and must stay silent: the new state counts as seen even
    // though its notice threw. The next real change therefore starts from 0.
    Poll();
    EXPECT_TRUE(log.Contains("script failed"));
    Set(Net::ReachableViaLocalAreaNetwork);
    Poll();
    EXPECT_EQ(changes, (std::vector<Change>{{2, 0}, {0, 2}}));
}

TEST_F(ReachabilityFixture, ANoticeMayReplaceItselfWhileItRuns) {
    watcher->DidStatusChangeCallback = StatusCallback([this](int last, int cur) {
        // Clearing the member drops its reference to the lambda that is running. The next line
        // still uses the captured `this`, so the caller has to keep the callback alive until it
        // returns.
        watcher->DidStatusChangeCallback = nullptr;
        changes.emplace_back(last, cur);
    });
    Set(Net::NotReachable);
    Poll();
    Set(Net::ReachableViaCarrierDataNetwork);
    Poll();
    EXPECT_EQ(changes, (std::vector<Change>{{2, 0}}));
}

TEST_F(ReachabilityFixture, OnlyTheReturnFromAPauseIsReported) {
    f.Step();
    f.player().SetPaused(true);
    EXPECT_EQ(resumes, 0);
    f.player().SetPaused(false);
    EXPECT_EQ(resumes, 1);
    watcher->DidApplicationNotPauseCallback = nullptr;
    EXPECT_NO_THROW(f.player().SetPaused(false));
}

TEST_F(ReachabilityFixture, ADestroyedWatcherStopsPollingAndIsMadeAgain) {
    engine::Object::Destroy(watcher->gameObject());
    // Destruction takes effect during a frame, so the timer list is examined only after one step.
    f.Step();
    EXPECT_TRUE(Orv::TimerLoop::Instance()->UpdateBeat()->Timers().empty());
    Set(Net::NotReachable);
    Poll();
    EXPECT_TRUE(changes.empty());
    auto again = Reachability::Instance();
    EXPECT_NE(again, watcher);
    EXPECT_TRUE(engine::IsAlive(again));
}

TEST(NetworkStateNames, ParseTheirOwnNamesOnly) {
    using network::NetworkReachability;
    for (auto state : {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
                       NetworkReachability::ReachableViaLocalAreaNetwork}) {
        NetworkReachability parsed = NetworkReachability::NotReachable;
        EXPECT_TRUE(network::ParseNetworkReachability(network::NetworkReachabilityName(state), parsed));
        EXPECT_EQ(parsed, state);
    }
    // Starts from a value other than the zero state, so a failed parse that wrote a default into
    // its output would show.
    NetworkReachability untouched = NetworkReachability::ReachableViaCarrierDataNetwork;
    EXPECT_FALSE(network::ParseNetworkReachability("wifi", untouched));
    EXPECT_EQ(untouched, NetworkReachability::ReachableViaCarrierDataNetwork);
}

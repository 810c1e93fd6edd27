#pragma once
// A booted engine with the watcher made on a local area network, recording every notice.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "FrameDriver.h"
#include "app/Reachability.h"
#include "network/NetworkState.h"

struct ReachabilityFixture : ::testing::Test {
    using Change = std::pair<int, int>;
    using Net = network::NetworkReachability;

    testsupport::FrameDriver f;
    std::vector<Change> changes;
    int resumes = 0;
    std::shared_ptr<Orv::Reachability> watcher;

    void SetUp() override {
        network::NetworkState::SetInternetReachability(Net::ReachableViaLocalAreaNetwork);
        watcher = Orv::Reachability::Instance();
        watcher->DidStatusChangeCallback = Recorder();
        watcher->DidApplicationNotPauseCallback =
            Orv::Reachability::DidApplicationNotPause::FromFunction([this] { ++resumes; });
    }
    // A status callback that records each change in `changes`.
    std::shared_ptr<Orv::Reachability::DidStatusChange> Recorder() {
        return StatusCallback([this](int last, int cur) { changes.emplace_back(last, cur); });
    }
    template <class F>
    static std::shared_ptr<Orv::Reachability::DidStatusChange> StatusCallback(F&& f) {
        return Orv::Reachability::DidStatusChange::FromFunction(std::forward<F>(f));
    }
    static void Set(Net state) { network::NetworkState::SetInternetReachability(state); }
    // 1.5 s of frames: exactly one poll.
    void Poll() { f.Steps(3, 0.5f); }
};

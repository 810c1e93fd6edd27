#pragma once
// A booted engine, the timer driver, and timers that count their firings.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "FrameDriver.h"
#include "app/Timer.h"
#include "app/TimerLoop.h"

struct TimerFixture : ::testing::Test {
    testsupport::FrameDriver f;

    // A timer that counts its firings into fired[slot].
    std::shared_ptr<Orv::Timer> Counting(float duration, int loop, bool unscaled = false) {
        const std::size_t slot = fired.size();
        fired.push_back(0);
        return std::make_shared<Orv::Timer>([this, slot](const auto&) { ++fired[slot]; }, duration, loop, unscaled);
    }

    static int Listed(const Orv::TimeEvent& beat, const std::shared_ptr<Orv::AbstractTimer>& timer) {
        const auto& list = beat.Timers();
        return static_cast<int>(std::count(list.begin(), list.end(), timer));
    }
    static int InUpdateBeat(const std::shared_ptr<Orv::AbstractTimer>& timer) {
        return Listed(*Orv::TimerLoop::Instance()->UpdateBeat(), timer);
    }

    std::vector<int> fired;
};

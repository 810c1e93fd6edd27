#pragma once
// A duration timer: counts its period down in scaled or unscaled frame time and calls its
// callback when it runs out, once, a number of times, or until stopped. It fires at most once
// per frame; the overshoot of a long frame carries into the next period.
#include <cstdint>
#include <functional>
#include <memory>

#include "app/AbstractTimer.h"

namespace Orv {

class Timer : public AbstractTimer {
public:
    using TimerDelegate = std::function<void(const std::shared_ptr<Timer>& timer)>;

    // loop: 0 or 1 = once, N > 1 = N times, negative = until stopped. Not running until Start.
    // Hold the timer in a std::shared_ptr (std::make_shared) to start it.
    Timer(TimerDelegate func, float duration, int32_t loop, bool unscaled = false);

    // Joins the driver's update beat (making the driver on first use); nothing when running.
    void Start() override;
    // Leaves the update beat; a stopped timer keeps its time left and loop count.
    void Stop() override;
    // New callback, period, loop count and time kind, with the full period left; a running timer
    // keeps running with them.
    void Reset(TimerDelegate func, float duration, int32_t loop, bool unscaled = false);
    void Update(const Orv::Time& time) override;

    const TimerDelegate& Delegate() const { return m_delegate; }
    float Duration() const { return m_duration; }
    float Time() const { return m_time; }
    int32_t Loop() const { return m_loop; }
    bool Unscaled() const { return m_unscaled; }
    bool IsRunning() const { return m_running; }

private:
    void Fire();

    float m_duration;
    float m_time;
    int32_t m_loop;
    bool m_unscaled;
    TimerDelegate m_delegate;
    bool m_running = false;
};

}  // namespace Orv

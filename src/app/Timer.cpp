#include "Timer.h"

#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "app/TimerLoop.h"
#include "engine/Debug.h"

namespace Orv {

Timer::Timer(TimerDelegate func, float duration, int32_t loop, bool unscaled)
    : m_duration(duration), m_time(duration), m_loop(loop), m_unscaled(unscaled), m_delegate(std::move(func)) {}

void Timer::Start() {
    if (m_running) return;
    auto self = SharedSelf();
    TimerLoop::Instance()->UpdateBeat()->AddListener(self);
    m_running = true;
}

void Timer::Stop() {
    m_running = false;
    // Stopping never makes a driver: without one this timer is in no beat. (Owners stop their
    // timers while the application quits, after the driver is gone.)
    if (auto loop = TimerLoop::Existing()) loop->UpdateBeat()->RemoveListener(this);
}

void Timer::Reset(TimerDelegate func, float duration, int32_t loop, bool unscaled) {
    m_delegate = std::move(func);
    m_duration = duration;
    m_time = duration;
    m_loop = loop;
    m_unscaled = unscaled;
}

void Timer::Update(const Orv::Time& time) {
    if (!m_running) return;
    m_time -= m_unscaled ? time.unscaledDeltaTime : time.deltaTime;
    if (m_time > 0 || std::isnan(m_time)) return;

    Fire();
    // Read after the callback, so a Reset or Stop made there counts.
    if (m_loop >= 1) {
        --m_loop;
        m_time += m_duration;
    }
    if (m_loop == 0) {
        Stop();
    } else if (m_loop < 0) {
        m_time += m_duration;
    }
    if (m_time < 0) m_time = 0;
}

void Timer::Fire() {
    // A timer without a callback still counts its firings.
    if (!m_delegate) return;
    // The callback may drop the last other owner of this timer (by stopping it): keep it alive.
    auto self = std::static_pointer_cast<Timer>(SharedSelf());
    // A copy: the callback may Reset this timer and replace the delegate while it runs.
    TimerDelegate callback = m_delegate;
    try {
        callback(self);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("Timer callback failed: ") + e.what());
    } catch (...) {
        engine::Debug::LogError("Timer callback failed with an unknown exception");
    }
}

}  // namespace Orv

/*
 * Counts driver frames towards an absolute target and runs a callback when it is reached. Start
 * puts the timer on the co-update beat, Update compares the frame counter with the target, and
 * Fire runs the callback before the repeat count is lowered.
 */
#include "FrameTimer.h"

#include <exception>
#include <string>
#include <utility>

#include "app/TimerLoop.h"
#include "engine/Debug.h"
#include "engine/Time.h"

namespace Orv {

FrameTimer::FrameTimer(FrameTimerDelegate func, int32_t count, int32_t loop)
    : m_delegate(std::move(func)), m_loop(loop), m_duration(count), m_count(count + engine::Time::frameCount()) {}

void FrameTimer::Reset(FrameTimerDelegate func, int32_t count, int32_t loop) {
    m_delegate = std::move(func);
    m_loop = loop;
    m_duration = count;
    m_count = count + TimerLoop::Instance()->Time()->frameCount;
}

void FrameTimer::Start() {
    auto self = SharedSelf();
    TimerLoop::Instance()->CoUpdateBeat()->AddListener(self);
    m_running = true;
}

void FrameTimer::Stop() {
    m_running = false;
    if (auto loop = TimerLoop::Existing()) loop->CoUpdateBeat()->RemoveListener(this);
}

void FrameTimer::Update(const Orv::Time& time) {
    if (!m_running || time.frameCount < m_count) return;
    Fire();
    if (m_loop > 0) --m_loop;
    // A negative loop is never lowered and repeats until Stop; loop 2 goes 2, 1, 0 and stops after
    // the second firing.
    if (m_loop == 0) {
        Stop();
        return;
    }
    // Counts from the firing frame: due at 100 with duration 10, a firing at 103 sets 113.
    m_count = time.frameCount + m_duration;
}

void FrameTimer::Fire() {
    if (!m_delegate) return;
    // The timer's owners may let go of it inside the callback.
    auto self = SharedSelf();
    // The copy keeps the function alive if the callback replaces m_delegate through Reset.
    FrameTimerDelegate callback = m_delegate;
    try {
        callback();
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("FrameTimer callback failed: ") + e.what());
    } catch (...) {
        engine::Debug::LogError("FrameTimer callback failed with an unknown exception");
    }
}

}  // namespace Orv

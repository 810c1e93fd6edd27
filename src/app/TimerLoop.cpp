#include "TimerLoop.h"

#include "app/Manager.h"
#include "engine/Time.h"

namespace Orv {

std::shared_ptr<TimerLoop> TimerLoop::s_instance;

std::shared_ptr<TimerLoop> TimerLoop::Instance() { return ManagerInstance(s_instance, "TimerLoop"); }

std::shared_ptr<TimerLoop> TimerLoop::Existing() { return engine::IsAlive(s_instance) ? s_instance : nullptr; }

void TimerLoop::Awake() {
    // A driver that content placed itself (not made by the accessor) is found the same way.
    if (!engine::IsAlive(s_instance)) s_instance = std::static_pointer_cast<TimerLoop>(shared_from_this());
}

void TimerLoop::StopAllTimer() {
    m_updateBeat->StopAllTimer();
    m_coUpdateBeat->StopAllTimer();
}

void TimerLoop::ClearAllTimer() {
    m_updateBeat->ClearAllTimer();
    m_coUpdateBeat->ClearAllTimer();
}

void TimerLoop::Update() {
    time->deltaTime = engine::Time::deltaTime();
    time->unscaledDeltaTime = engine::Time::unscaledDeltaTime();
    if (--time->counter <= 0) Resync();
    m_updateBeat->Update(*time);
}

void TimerLoop::LateUpdate() {
    m_coUpdateBeat->Update(*time);
    ++time->frameCount;
}

void TimerLoop::FixedUpdate() {
    const float step = engine::Time::fixedDeltaTime();
    time->deltaTime = step;
    time->fixedDeltaTime = step;
    time->fixedTime += step;
}

void TimerLoop::Resync() {
    time->frameCount = engine::Time::frameCount();
    time->time = engine::Time::time();
    time->unscaledTime = engine::Time::unscaledTime();
    time->realtimeSinceStartup = static_cast<float>(engine::Time::realtimeSinceStartup());
    // The engine keeps no clock since the last scene load; the record's field stays as it is.
    time->counter = Orv::Time::kResyncFrames;
}

}  // namespace Orv

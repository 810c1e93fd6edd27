#include "Reachability.h"

#include "app/Manager.h"
#include "app/Timer.h"
#include "network/NetworkState.h"

namespace Orv {

std::shared_ptr<Reachability> Reachability::s_instance;

std::shared_ptr<Reachability> Reachability::Instance() { return ManagerInstance(s_instance, "Reachability"); }

int32_t Reachability::CurNetStatus() const {
    return static_cast<int32_t>(network::NetworkState::internetReachability());
}

void Reachability::Awake() {
    m_curNetStatus = CurNetStatus();
    // The timer holds the watcher weakly: a running timer is owned by its beat, and the watcher
    // owns the timer, so a strong hold would keep a destroyed watcher alive.
    std::weak_ptr<Reachability> weak = std::static_pointer_cast<Reachability>(shared_from_this());
    auto poll = [weak](const std::shared_ptr<Timer>& timer) {
        if (auto self = weak.lock(); engine::IsAlive(self)) self->CheckStatus(timer);
    };
    m_timer = std::make_shared<Timer>(poll, kPollSeconds, -1, true);
    m_timer->Start();
}

void Reachability::OnDestroy() {
    if (m_timer) m_timer->Stop();
}

void Reachability::CheckStatus(const std::shared_ptr<Timer>&) {
    const int32_t current = CurNetStatus();
    if (current == m_curNetStatus) return;
    const int32_t previous = m_curNetStatus;
    // Recorded before the notice, so a notice that fails does not report the change again.
    m_curNetStatus = current;
    // A copy: the callback may replace itself while it runs.
    if (std::shared_ptr<DidStatusChange> notice = DidStatusChangeCallback) notice->Invoke(previous, current);
}

void Reachability::OnApplicationPause(bool paused) {
    if (paused) return;
    // A copy, as above.
    if (std::shared_ptr<DidApplicationNotPause> notice = DidApplicationNotPauseCallback) notice->Invoke();
}

}  // namespace Orv

#include "TimeEvent.h"

#include <algorithm>

namespace Orv {

void TimeEvent::AddListener(const std::shared_ptr<AbstractTimer>& timer) {
    if (timer) m_timers.push_back(timer);
}

void TimeEvent::RemoveListener(const AbstractTimer* timer) {
    auto it = std::find_if(m_timers.begin(), m_timers.end(), [&](const auto& t) { return t.get() == timer; });
    if (it == m_timers.end()) return;
    const std::ptrdiff_t index = it - m_timers.begin();
    m_timers.erase(it);
    // Everything behind the removed entry moved one place forward: step the cursor back with it
    // so the pass goes on with the timer that now follows the one it was on.
    if (m_cursor >= 0 && index <= m_cursor) --m_cursor;
}

void TimeEvent::Update(const Orv::Time& time) {
    // A callback may advance this beat again; the outer pass resumes from its own place.
    const std::ptrdiff_t outer = m_cursor;
    for (m_cursor = 0; m_cursor < static_cast<std::ptrdiff_t>(m_timers.size()); ++m_cursor) {
        // Held by value: the timer may leave the list (and lose its last owner) inside Update.
        std::shared_ptr<AbstractTimer> timer = m_timers[static_cast<std::size_t>(m_cursor)];
        timer->Update(time);
    }
    m_cursor = outer;
}

void TimeEvent::StopAllTimer() {
    // A copy: each Stop takes its timer out of this list.
    const TimerList listed = m_timers;
    for (const auto& timer : listed) timer->Stop();
}

void TimeEvent::ClearAllTimer() {
    StopAllTimer();
    m_timers.clear();
    // A pass in progress ends after the current timer, unless a timer joins meanwhile.
    m_cursor = -1;
}

}  // namespace Orv

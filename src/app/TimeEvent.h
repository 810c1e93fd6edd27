#pragma once
// One beat: an ordered list of timers that the driver advances once per frame. A timer may
// leave or join the list while the beat is being advanced (from its own or another timer's
// callback): the pass neither skips the timer behind one that left nor misses one that joined.
#include <cstddef>
#include <memory>
#include <vector>

#include "app/AbstractTimer.h"

namespace Orv {

class TimeEvent {
public:
    using TimerList = std::vector<std::shared_ptr<AbstractTimer>>;

    const TimerList& Timers() const { return m_timers; }

    // Appends; the same timer may be listed more than once.
    void AddListener(const std::shared_ptr<AbstractTimer>& timer);
    // Removes the first occurrence; nothing when the timer is not listed.
    void RemoveListener(const std::shared_ptr<AbstractTimer>& timer) { RemoveListener(timer.get()); }
    void RemoveListener(const AbstractTimer* timer);

    // Calls Update(time) of each listed timer in list order.
    void Update(const Orv::Time& time);
    // Stops every timer listed when the call begins, in list order.
    void StopAllTimer();
    // Stops all, then empties the list.
    void ClearAllTimer();

private:
    TimerList m_timers;
    // Index of the timer being updated during a pass, so removals can keep the pass in step;
    // -1 outside a pass.
    std::ptrdiff_t m_cursor = -1;
};

}  // namespace Orv

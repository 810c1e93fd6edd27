#pragma once
// The base of the timer kinds that a beat (TimeEvent) advances. Timers are shared objects: a
// running timer is held by its beat, so it keeps running after its maker lets go of it.
#include <memory>
#include <stdexcept>

#include "app/TimerTime.h"

namespace Orv {

class AbstractTimer : public std::enable_shared_from_this<AbstractTimer> {
public:
    virtual ~AbstractTimer() = default;
    virtual void Start() {}
    virtual void Stop() {}
    virtual void Update(const Orv::Time& time) {}

protected:
    AbstractTimer() = default;
    AbstractTimer(const AbstractTimer&) = delete;
    AbstractTimer& operator=(const AbstractTimer&) = delete;

    // The shared owner of this timer; a timer not made by std::make_shared cannot join a beat.
    std::shared_ptr<AbstractTimer> SharedSelf() {
        auto self = weak_from_this().lock();
        if (!self) throw std::logic_error("a timer must be held by std::shared_ptr to be started");
        return self;
    }
};

}  // namespace Orv

#pragma once
// The timers' driver, a manager component on "TimerLoop" under "GameApplication". It keeps two
// beats and the time record: duration timers run in the update phase, frame timers in the late
// phase, and the fixed step only advances the record's fixed-step fields.
#include <memory>
#include <string>

#include "app/TimeEvent.h"
#include "app/TimerTime.h"
#include "engine/Component.h"

namespace Orv {

class TimerLoop : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "TimerLoop"; }

    // The accessor of the manager convention: makes the driver when it is missing or destroyed.
    // Main thread only.
    static std::shared_ptr<TimerLoop> Instance();
    // The live driver, or null; never makes one.
    static std::shared_ptr<TimerLoop> Existing();

    const std::shared_ptr<TimeEvent>& UpdateBeat() const { return m_updateBeat; }
    const std::shared_ptr<TimeEvent>& CoUpdateBeat() const { return m_coUpdateBeat; }
    const std::shared_ptr<Orv::Time>& Time() const { return time; }

    // The beat operations on the update beat, then the co-update beat.
    void StopAllTimer();
    void ClearAllTimer();
    // Does nothing: the driver and its timers live until the process ends.
    void Destroy() {}

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;

private:
    void Resync();

    static std::shared_ptr<TimerLoop> s_instance;

    std::shared_ptr<TimeEvent> m_updateBeat = std::make_shared<TimeEvent>();
    std::shared_ptr<TimeEvent> m_coUpdateBeat = std::make_shared<TimeEvent>();
    std::shared_ptr<Orv::Time> time = std::make_shared<Orv::Time>();
};

}  // namespace Orv

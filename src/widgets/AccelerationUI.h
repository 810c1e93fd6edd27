#pragma once
// Tilt parallax of a UI element: each frame the element moves against the change of the
// device's gravity (sensitive units per g), at most maxOffsetDisX / maxOffsetDisY from its rest
// position, and is smoothed back to rest with a critically damped spring of fSmoothTime
// seconds. Main thread only.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Transform.h"

namespace Orv {

class AccelerationUI : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "AccelerationUI"; }

    float sensitive = 300;
    float maxOffsetDisX = 30;
    float maxOffsetDisY = 30;
    float fTimeScale = 20;
    float fSmoothTime = 1;
    std::shared_ptr<engine::RectTransform> tsf;
    engine::Vector3 initPos;

    // Switches the parallax; switching it on takes the current gravity as the previous one, so
    // nothing jumps.
    void EnableGyro(bool on);
    bool gyroEnabled() const { return m_enable; }

protected:
    void Start() override;
    void Update() override;

private:
    bool m_enable = true;
    engine::Vector3 m_oldAcceleration;
    engine::Vector3 m_curV;
};

}  // namespace Orv

/*
 * Moves a UI element with the device's tilt and eases it back. Start stores the rest position and
 * a first gravity reading; Update compares the new reading with the stored one, pushes the
 * element, applies the spring and stores the reading for the next frame. The spring's speed lives
 * in m_curV between frames.
 */
#include "AccelerationUI.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"

namespace Orv {

void AccelerationUI::Start() {
    auto& gyro = engine::Input::gyro();
    if (!gyro.enabled) gyro.enabled = true;
    tsf = std::dynamic_pointer_cast<engine::RectTransform>(transform());
    if (tsf) initPos = tsf->position();
    m_oldAcceleration = gyro.gravity;
}

void AccelerationUI::EnableGyro(bool on) {
    m_enable = on;
    if (on) m_oldAcceleration = engine::Input::gyro().gravity;
}

void AccelerationUI::Update() {
    if (!m_enable || !engine::IsAlive(tsf)) return;
    const float dt = engine::Time::deltaTime();
    const engine::Vector3 g = engine::Input::gyro().gravity;
    const engine::Vector3 p = tsf->position();
    const engine::Vector3 target{
        std::clamp(p.x - sensitive * (m_oldAcceleration.x - g.x), initPos.x - maxOffsetDisX, initPos.x + maxOffsetDisX),
        std::clamp(p.y - sensitive * (m_oldAcceleration.y - g.y), initPos.y - maxOffsetDisY, initPos.y + maxOffsetDisY), p.z};
    // At fTimeScale 20 a frame of 0.02 s covers 0.4 of the way; the cap of 1 keeps frames over
    // 0.05 s from overshooting the target.
    const float f = std::clamp(fTimeScale * dt, 0.0f, 1.0f);
    const engine::Vector3 moved = p + (target - p) * f;

    // A critically damped step toward the rest position, without a speed limit.
    const float smooth = std::max(0.0001f, fSmoothTime);
    const float w = 2 / smooth;
    const float x = w * dt;
    const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const engine::Vector3 change = moved - initPos;
    const engine::Vector3 temp = (m_curV + change * w) * dt;
    m_curV = (m_curV - temp * w) * e;
    engine::Vector3 result = initPos + (change + temp) * e;
    // A positive product means the step went past the rest position, so the element stops there
    // with no speed left.
    if (engine::Vector3::Dot(initPos - moved, result - initPos) > 0) {
        result = initPos;
        m_curV = {};
    }
    tsf->SetPosition(result);
    m_oldAcceleration = g;
}

}  // namespace Orv

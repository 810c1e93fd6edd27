/*
 * Moves a transform along a curve that is worked out once and then sampled. Each Init method takes
 * one of speed and flight time and derives the other, then Aim turns the result into a launch
 * angle. Update reads those stored values and elapseTime without advancing anything, so the caller
 * owns the clock.
 */
#include "Trajectory.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/Transform.h"

namespace Orv {

namespace {

// Zero is refused because both Init methods divide by the value. The check runs before any field
// is written.
void RequireUsable(float v, const char* what) {
    if (v == 0 || !std::isfinite(v))
        throw std::invalid_argument(std::string("the trajectory's ") + what + " must be a finite number other than 0, got " +
                                    std::to_string(v));
}

}  // namespace

void Trajectory::Setup(const std::shared_ptr<engine::Transform>& t, const engine::Vector3& target, float g) {
    if (!engine::IsAlive(t)) throw std::invalid_argument("the transform is null or destroyed");
    transform = t;
    targetPosition = target;
    startPosition = t->localPosition();
    acceleration = g;
}

void Trajectory::Aim() {
    const float dx = targetPosition.x - startPosition.x, dy = targetPosition.y - startPosition.y;
    m_straight = dx == 0;
    // Solves the curve of Update for the angle that passes through the target. With dx 300, dy 0,
    // speed 150 and g 500 the tangent is 1000 / 300, about 3.33.
    if (!m_straight) radius = std::atan((dx * dx * acceleration / (2 * hSpeed * hSpeed) + dy) / dx);
    if (targetPosition.x < startPosition.x) hDirection = -1;
}

void Trajectory::InitWithTargetSpeedG(const std::shared_ptr<engine::Transform>& t, const engine::Vector3& target,
                                      float speed, float g) {
    RequireUsable(speed, "speed");
    Setup(t, target, g);
    hSpeed = speed;
    time = std::fabs(targetPosition.x - startPosition.x) / hSpeed;
    Aim();
}

void Trajectory::InitWithTargetDurationG(const std::shared_ptr<engine::Transform>& t, const engine::Vector3& target,
                                         float duration, float g) {
    RequireUsable(duration, "duration");
    Setup(t, target, g);
    time = duration;
    // With no horizontal distance this is 0. Aim then marks the path straight and skips its
    // division by hSpeed.
    hSpeed = std::fabs(targetPosition.x - startPosition.x) / duration;
    Aim();
}

void Trajectory::Update() {
    float tilt = 0;
    if (m_straight) {
        // A time of 0, as a speed setup gives for a vertical target, places the transform on the
        // target at once.
        const float k = time > 0 ? std::clamp(elapseTime / time, 0.0f, 1.0f) : 1.0f;
        updatePositon = {startPosition.x + (targetPosition.x - startPosition.x) * k,
                         startPosition.y + (targetPosition.y - startPosition.y) * k, 0};
    } else {
        const float g = acceleration;
        const float x = hSpeed * elapseTime * hDirection;
        const float y = x * std::tan(radius) - g * x * x / (2 * hSpeed * hSpeed);
        updatePositon = {startPosition.x + x, startPosition.y + y, 0};
        // The slope of the curve at x, in degrees. In the example of Aim, x is 150 after one
        // second and the slope is 3.33 - 3.33 = 0, the top of the arc.
        tilt = std::atan(std::tan(radius) - x * g / (hSpeed * hSpeed)) * 180 / 3.1415927f;
    }
    if (!engine::IsAlive(transform)) return;
    transform->SetLocalRotation(engine::Quaternion::Euler(0, 0, tilt));
    transform->SetLocalPosition(updatePositon);
}

}  // namespace Orv

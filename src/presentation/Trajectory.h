#pragma once
// A parabolic flight of a transform to a target under gravity, in the transform's parent
// space: set up from the current local position, then moved by setting elapseTime and calling
// Update, which places the transform on the curve and tilts it along it. A target straight
// above or below the start (no horizontal distance) has no parabola: the transform moves in a
// straight line over `time`, untilted. Main thread only.
#include <memory>

#include "engine/Math.h"

namespace engine {
class Transform;
}

namespace Orv {

class Trajectory {
public:
    float time = 0;
    float elapseTime = 0;
    std::shared_ptr<engine::Transform> transform;
    float hSpeed = 150;
    engine::Vector3 targetPosition{};
    engine::Vector3 startPosition{};
    float radius = 1;
    float acceleration = 500;
    engine::Vector3 updatePositon{};
    float hDirection = 1;

    // The flight time is |dx| / speed. A speed of 0 or not finite is refused
    // (std::invalid_argument); a negative one gives a negative time (the flight ends at once).
    void InitWithTargetSpeedG(const std::shared_ptr<engine::Transform>& t, const engine::Vector3& target, float speed,
                              float g);
    // The horizontal speed is |dx| / duration; the same refusals for the duration.
    void InitWithTargetDurationG(const std::shared_ptr<engine::Transform>& t, const engine::Vector3& target,
                                 float duration, float g);
    // Places the transform at elapseTime into the flight.
    void Update();

    bool IsStraight() const { return m_straight; }

private:
    void Setup(const std::shared_ptr<engine::Transform>& t, const engine::Vector3& target, float g);
    // The launch angle and direction from the start, target, speed and g.
    void Aim();
    bool m_straight = false;
};

}  // namespace Orv

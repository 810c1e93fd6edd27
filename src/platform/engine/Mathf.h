#pragma once
// Scalar helpers of the engine: float tolerance, and the critically damped smoothing of
// SmoothDamp.h with the engine's argument order.
#include <algorithm>
#include <cmath>
#include <limits>

#include "SmoothDamp.h"

namespace engine {

struct Mathf {
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // Equal within a tolerance that scales with the larger magnitude and never falls below a
    // small multiple of the smallest float step.
    static bool Approximately(float a, float b) {
        const float tolerance =
            std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::epsilon() * 8);
        return std::fabs(b - a) < tolerance;
    }

    // Moves `current` toward `target` like a critically damped spring that reaches it in about
    // `smoothTime` seconds, keeping its velocity in `velocity` between calls; the change is
    // limited to maxSpeed x smoothTime, and the result never passes the target.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                            float maxSpeed = Infinity, float deltaTime = 0) {
        return engine::SmoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
    }
};

}  // namespace engine

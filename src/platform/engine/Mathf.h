#pragma once
// Scalar helpers of the engine: float tolerance and critically damped smoothing.
#include <algorithm>
#include <cmath>
#include <limits>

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
        smoothTime = std::max(0.0001f, smoothTime);
        const float omega = 2.0f / smoothTime;
        const float x = omega * deltaTime;
        // A close fit of exp(-x), cheap and stable for the frame times in use.
        const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        const float originalTarget = target;
        const float maxChange = maxSpeed * smoothTime;
        const float change = std::clamp(current - target, -maxChange, maxChange);
        target = current - change;
        const float temp = (velocity + omega * change) * deltaTime;
        velocity = (velocity - omega * temp) * decay;
        float output = target + (change + temp) * decay;
        // The overshoot guard: landing past the original target stops there, at rest.
        if ((originalTarget - current > 0) == (output > originalTarget)) {
            output = originalTarget;
            velocity = deltaTime > 0 ? (output - originalTarget) / deltaTime : 0;
        }
        return output;
    }
};

}  // namespace engine

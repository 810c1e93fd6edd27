#pragma once
// A critically damped spring step toward a target: the position `smoothTime` seconds would
// take to mostly close the gap, with `velocity` carried between steps.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Math.h"

namespace engine {

inline float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed = std::numeric_limits<float>::infinity()) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float original = target;
    const float maxChange = maxSpeed * smoothTime;
    change = std::clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float result = target + (change + temp) * exp;
    // No overshoot past the target.
    if ((original - current > 0.0f) == (result > original)) {
        result = original;
        velocity = deltaTime > 0 ? (result - original) / deltaTime : 0.0f;
    }
    return result;
}

inline Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                          float deltaTime) {
    return {SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime),
            SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime),
            SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime)};
}

}  // namespace engine

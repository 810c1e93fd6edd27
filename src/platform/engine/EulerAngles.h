#pragma once
// Euler angles of rotations: the inverse of Quaternion::Euler (z, then x, then y).
#include <algorithm>
#include <cmath>

#include "Math.h"
#include "Transform.h"

namespace engine {

// In degrees, each in [0, 360); the rotation is normalised first (zero reads as no rotation).
inline Vector3 EulerAnglesOf(Quaternion q) {
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (n == 0) return {};
    q = {q.x / n, q.y / n, q.z / n, q.w / n};
    constexpr float kDeg = 180.0f / 3.14159265358979323846f;
    const float sinX = std::clamp(2 * (q.w * q.x - q.y * q.z), -1.0f, 1.0f);
    const float x = std::asin(sinX);
    float y, z;
    if (std::fabs(sinX) < 0.99999f) {
        y = std::atan2(2 * (q.x * q.z + q.w * q.y), 1 - 2 * (q.x * q.x + q.y * q.y));
        z = std::atan2(2 * (q.x * q.y + q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z));
    } else {  // straight up or down: y and z turn about the same axis
        y = std::atan2(-2 * (q.x * q.z - q.w * q.y), 1 - 2 * (q.y * q.y + q.z * q.z));
        z = 0;
    }
    auto wrap = [kDeg](float r) {
        float d = std::fmod(r * kDeg, 360.0f);
        if (d < 0) d += 360.0f;
        return d >= 360.0f ? 0.0f : d;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

// The transform's local rotation as Euler angles.
inline Vector3 LocalEulerAnglesOf(const Transform& t) { return EulerAnglesOf(t.localRotation()); }

}  // namespace engine

#pragma once
// Animation curves: a value over time given by keyframes. Between two keys the value follows the
// cubic Hermite segment of their values and tangents (the left key's out-tangent, the right
// key's in-tangent, in value per second); before the first key and after the last the curve
// holds their values. A tangent left out (NaN) follows the line through the neighbouring keys
// (the one neighbour at an end), so two keys without tangents make a straight line. An empty
// curve reads 0. Keys are kept in time order (equal times in the order given).
#include <cmath>
#include <limits>
#include <vector>

namespace engine {

struct Keyframe {
    static constexpr float kAuto = std::numeric_limits<float>::quiet_NaN();

    float time = 0;
    float value = 0;
    float inTangent = kAuto;
    float outTangent = kAuto;

    constexpr Keyframe() = default;
    constexpr Keyframe(float t, float v, float in = kAuto, float out = kAuto)
        : time(t), value(v), inTangent(in), outTangent(out) {}
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }
    // A straight line from (timeStart, valueStart) to (timeEnd, valueEnd).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);

    // Sorts the keys by time and fills in left-out tangents.
    void SetKeys(std::vector<Keyframe> keys);
    const std::vector<Keyframe>& keys() const { return m_keys; }
    int length() const { return static_cast<int>(m_keys.size()); }

    // The curve's value at `time` (NaN counts as the first key's time).
    float Evaluate(float time) const;

private:
    std::vector<Keyframe> m_keys;
};

}  // namespace engine

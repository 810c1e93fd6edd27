#include "AnimationCurve.h"

#include <algorithm>

namespace engine {

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    return AnimationCurve({{timeStart, valueStart}, {timeEnd, valueEnd}});
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    const std::size_t n = keys.size();
    // The slope between keys i and j; 0 where they share a time.
    auto slope = [&keys](std::size_t i, std::size_t j) {
        const float dt = keys[j].time - keys[i].time;
        return dt > 0 ? (keys[j].value - keys[i].value) / dt : 0.0f;
    };
    for (std::size_t i = 0; i < n; ++i) {
        // A neighbour on the same time gives no slope: the other side alone counts then.
        const bool left = i > 0 && keys[i].time > keys[i - 1].time;
        const bool right = i + 1 < n && keys[i + 1].time > keys[i].time;
        float automatic = 0;
        if (left && right) automatic = slope(i - 1, i + 1);
        else if (left) automatic = slope(i - 1, i);
        else if (right) automatic = slope(i, i + 1);
        if (std::isnan(keys[i].inTangent)) keys[i].inTangent = automatic;
        if (std::isnan(keys[i].outTangent)) keys[i].outTangent = automatic;
    }
    m_keys = std::move(keys);
}

float AnimationCurve::Evaluate(float time) const {
    if (m_keys.empty()) return 0;
    const Keyframe& first = m_keys.front();
    const Keyframe& last = m_keys.back();
    if (std::isnan(time) || time <= first.time) return first.value;
    if (time >= last.time) return last.value;
    // The first key after `time`; the segment runs from the key before it.
    const auto right = std::upper_bound(m_keys.begin(), m_keys.end(), time,
                                        [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *right;
    const Keyframe& k0 = *(right - 1);
    const float dt = k1.time - k0.time;
    if (!(dt > 0)) return k1.value;
    // A tangent too steep to be a number holds the left value up to the next key (a step).
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
    const float s = (time - k0.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace engine

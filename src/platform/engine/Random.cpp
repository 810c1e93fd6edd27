/*
 * Draws uniform numbers from a Mersenne Twister; the static functions forward to one shared
 * generator, randomly seeded until InitState is called.
 */
#include "Random.h"

namespace engine {

double RandomGenerator::NextDouble() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine); }

int32_t RandomGenerator::Range(int32_t min, int32_t max) {
    // Returns without drawing, so the sequence does not advance.
    if (max <= min) return min;
    // The distribution includes both bounds: Range(0, 3) yields 0, 1 or 2.
    return std::uniform_int_distribution<int32_t>(min, max - 1)(m_engine);
}

float RandomGenerator::Range(float a, float b) {
    // Both ends: t runs over [0, 1] in 2^24 steps.
    const auto t = static_cast<float>(std::uniform_int_distribution<uint32_t>(0, 1u << 24)(m_engine)) / float(1u << 24);
    // A draw of 2^23 gives t = 0.5, so Range(2, 4) returns 3.
    return a + (b - a) * t;
}

RandomGenerator& Random::Shared() {
    static RandomGenerator generator(static_cast<uint32_t>(std::random_device{}()));
    return generator;
}

void Random::InitState(uint32_t seed) { Shared().Seed(seed); }
float Random::value() { return Shared().Range(0.0f, 1.0f); }
int32_t Random::Range(int32_t min, int32_t max) { return Shared().Range(min, max); }
float Random::Range(float a, float b) { return Shared().Range(a, b); }

}  // namespace engine

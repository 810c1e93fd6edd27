#pragma once
// Random numbers: the engine's shared generator (seedable, so runs can be repeated) and
// generators of one's own. Uniform draws; an integer range excludes its maximum (a range with
// no room gives the minimum), a float range includes both ends. Main thread only.
#include <cstdint>
#include <random>

namespace engine {

class RandomGenerator {
public:
    explicit RandomGenerator(uint32_t seed = 5489u) : m_engine(seed) {}
    void Seed(uint32_t seed) { m_engine.seed(seed); }
    // In [0, 1).
    double NextDouble();
    // In [min, max); min when max <= min.
    int32_t Range(int32_t min, int32_t max);
    // Between a and b, both included, in either order.
    float Range(float a, float b);

private:
    std::mt19937 m_engine;
};

class Random {
public:
    static void InitState(uint32_t seed);
    static float value();  // in [0, 1]
    static int32_t Range(int32_t min, int32_t max);
    static float Range(float a, float b);
    static RandomGenerator& Shared();
};

}  // namespace engine

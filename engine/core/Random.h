#pragma once
// Uniform random numbers from one seedable generator per world.

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = std::random_device{}()) : m_engine(seed) {}
    void Seed(uint64_t seed) { m_engine.seed(seed); }

    // An integer in [min, max): max is excluded; min when the range is empty.
    int Range(int min, int max);
    // A float in [min, max]: both ends included.
    float Range(float min, float max);
    // A float in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }

    static Random& Current();

private:
    std::mt19937_64 m_engine;
};

}  // namespace engine

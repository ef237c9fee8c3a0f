#include "engine/core/Random.h"

#include "engine/core/World.h"

namespace engine {

int Random::Range(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(m_engine);
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    // uniform_real_distribution excludes max; stepping its bound up by one ulp includes it.
    float upper = std::nextafter(max, std::numeric_limits<float>::infinity());
    float v = std::uniform_real_distribution<float>(min, upper)(m_engine);
    return v > max ? max : v;
}

Random& Random::Current() {
    return World::Current().GetRandom();
}

}  // namespace engine

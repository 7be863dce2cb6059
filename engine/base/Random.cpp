#include "engine/base/Random.h"

#include <random>

namespace engine {

namespace {
std::mt19937& generator() {
    static std::mt19937 engine{5489u};
    return engine;
}
} // namespace

void Random::seed(std::uint32_t seed) {
    generator().seed(seed);
}

std::uint32_t Random::random() {
    return static_cast<std::uint32_t>(generator()());
}

float Random::random01() {
    // 24 random bits fill a float mantissa exactly, so the result never rounds up to 1.
    return static_cast<float>(random() >> 8) * (1.0f / 16777216.0f);
}

int Random::randomInt(int low, int high) {
    if (high <= low) return low;
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
    return static_cast<int>(low + static_cast<std::int64_t>(random() % span));
}

} // namespace engine

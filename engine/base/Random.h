#pragma once

#include <cstdint>

namespace engine {

// The one source of randomness for all game logic. Seeding it makes a run repeatable: the sequence
// depends only on the seed (Mersenne Twister, whose output the C++ standard fixes exactly).
class Random {
public:
    static void seed(std::uint32_t seed);
    // Uniform over the full unsigned 32-bit range.
    static std::uint32_t random();
    // Uniform in [0, 1).
    static float random01();
    // Uniform integer in [low, high]; low when high < low.
    static int randomInt(int low, int high);
};

} // namespace engine

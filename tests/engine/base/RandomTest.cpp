/*
 * Checks that the engine's random generator repeats its sequence from a seed and keeps to its
 * ranges, and that log lines reach an installed sink formatted and bounded in length.
 */
#include "engine/base/Random.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(RandomTest, SameSeedSameSequence) {
    engine::Random::seed(42);
    std::vector<std::uint32_t> first;
    first.reserve(8);
    for (int i = 0; i < 8; ++i)
        first.push_back(engine::Random::random());
    engine::Random::seed(42);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(engine::Random::random(), first[static_cast<std::size_t>(i)]);
}

TEST(RandomTest, RangesHold) {
    engine::Random::seed(7);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 10000; ++i) {
        float f = engine::Random::random01();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        int n = engine::Random::randomInt(-2, 2);
        ASSERT_GE(n, -2);
        ASSERT_LE(n, 2);
        // Both ends of -2..2 are inclusive, so each has to turn up among the 10000 draws.
        sawLow |= n == -2;
        sawHigh |= n == 2;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // An inverted range, low 5 above high 3, yields the low bound.
    EXPECT_EQ(engine::Random::randomInt(5, 3), 5);
}

TEST(LogTest, SinkReceivesFormattedLinesAndLongLinesAreCut) {
    std::vector<std::string> lines;
    auto previous = engine::Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
    ENGINE_LOG("score %d of %s", 12, "hero");
    std::string huge(40000, 'x');
    ENGINE_LOG("%s", huge.c_str());
    // The sink writes to the local vector, so the earlier sink returns before that vector dies.
    engine::Log::setSink(previous);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "score 12 of hero");
    EXPECT_EQ(lines[1].size(), 16383u);
}

} // namespace

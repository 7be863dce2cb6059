/*
 * Checks the process-wide pair of server addresses: the values it starts with, what a set does to
 * them, and reads on one thread beside sets on another. The addresses outlive a test, so the start
 * values are copied while statics are initialised; the check of the defaults then holds in
 * whatever order the tests run.
 */
#include "game/online/OnlineConfig.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

using game::OnlineConfig;

// Read before any test has set them.
const std::string gameAtStart = OnlineConfig::gameServer();
const std::string filterAtStart = OnlineConfig::filterServer();

TEST(OnlineConfigTest, HoldsTheBuildDefaultsUntilSet) {
    EXPECT_EQ(gameAtStart, SKYLARKEN_GAME_SERVER);
    EXPECT_EQ(filterAtStart, SKYLARKEN_FILTER_SERVER);
}

TEST(OnlineConfigTest, SetReplacesBothAndDropsTrailingSlashes) {
    OnlineConfig::set("http://127.0.0.1:5000//", "http://[::1]:6000");
    EXPECT_EQ(OnlineConfig::gameServer(), "http://127.0.0.1:5000");
    EXPECT_EQ(OnlineConfig::filterServer(), "http://[::1]:6000");
    OnlineConfig::set("", "/");
    EXPECT_EQ(OnlineConfig::gameServer(), "");
    EXPECT_EQ(OnlineConfig::filterServer(), "");
}

// Under the thread sanitizer this fails if a read can meet a write half-way.
TEST(OnlineConfigTest, ReadsBesideASetSeeOneWholeAddress) {
    // Starts from one of the two accepted values, since a read may come before the writer's first
    // set and would otherwise see what an earlier test left.
    OnlineConfig::set("http://127.0.0.1:1", "http://127.0.0.1:2");
    std::thread writer([] {
        for (int i = 0; i < 200; ++i)
            OnlineConfig::set(i % 2 ? "http://127.0.0.1:1" : "http://127.0.0.1:22222", "http://127.0.0.1:2");
    });
    for (int i = 0; i < 200; ++i) {
        const std::string base = OnlineConfig::gameServer();
        EXPECT_TRUE(base == "http://127.0.0.1:1" || base == "http://127.0.0.1:22222") << base;
    }
    writer.join();
}

} // namespace

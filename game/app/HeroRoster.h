#pragma once

#include <array>

namespace game {

// How a hero is unlocked.
enum HeroType { HERO_TYPE_COIN = 0, HERO_TYPE_LEVEL = 1, HERO_TYPE_TASK = 2 };

// The 28 heroes in roster order (the order of the cards and of every loop over the heroes), each with its
// unlock kind and threshold: a price in coins, a player level or a task index. Hero 1 is a coin hero of
// price 0 that is always unlocked.
class HeroRoster {
public:
    struct Row {
        int hero;
        HeroType type;
        int need;
    };
    static constexpr int kHeroCount = 28;

    static const std::array<Row, kHeroCount>& rows();
    // The row of a hero number, or null for a number outside 1..28.
    static const Row* find(int hero);
};

} // namespace game

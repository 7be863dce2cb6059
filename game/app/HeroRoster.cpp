/*
 * Fixed unlock data and a lookup by linear scan. The table has static storage, so pointers from
 * find stay valid for the whole process and are not for the caller to free.
 */
#include "game/app/HeroRoster.h"

namespace game {

const std::array<HeroRoster::Row, HeroRoster::kHeroCount>& HeroRoster::rows() {
    // Position is roster order, not hero number: hero 14 sits at index 1, so look a hero up with
    // find. A row too many fails to compile, but a row too few leaves a trailing one with hero 0.
    static constexpr std::array<Row, kHeroCount> table = {{
        {1, HERO_TYPE_COIN, 0},     {14, HERO_TYPE_TASK, 10},  {15, HERO_TYPE_TASK, 25},
        {16, HERO_TYPE_TASK, 50},   {17, HERO_TYPE_TASK, 75},  {18, HERO_TYPE_TASK, 100},
        {19, HERO_TYPE_COIN, 25},   {2, HERO_TYPE_COIN, 50},   {3, HERO_TYPE_COIN, 100},
        {4, HERO_TYPE_COIN, 150},   {25, HERO_TYPE_COIN, 200}, {5, HERO_TYPE_COIN, 250},
        {23, HERO_TYPE_COIN, 300},  {6, HERO_TYPE_COIN, 400},  {22, HERO_TYPE_COIN, 500},
        {7, HERO_TYPE_COIN, 600},   {20, HERO_TYPE_COIN, 700}, {8, HERO_TYPE_COIN, 800},
        {26, HERO_TYPE_LEVEL, 10},  {9, HERO_TYPE_LEVEL, 20},  {24, HERO_TYPE_LEVEL, 30},
        {10, HERO_TYPE_LEVEL, 40},  {27, HERO_TYPE_LEVEL, 50}, {13, HERO_TYPE_LEVEL, 60},
        {28, HERO_TYPE_LEVEL, 70},  {11, HERO_TYPE_LEVEL, 80}, {21, HERO_TYPE_LEVEL, 90},
        {12, HERO_TYPE_LEVEL, 100},
    }};
    return table;
}

const HeroRoster::Row* HeroRoster::find(int hero) {
    for (const Row& row : rows()) {
        if (row.hero == hero) return &row;
    }
    return nullptr;
}

} // namespace game

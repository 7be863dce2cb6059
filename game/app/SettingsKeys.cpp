/*
 * Builds the per-hero key names and the full key list. The list is kept by hand: a constant added
 * to the class is missing from all() until it is added here too.
 */
#include "game/app/SettingsKeys.h"

#include "game/app/HeroRoster.h"

namespace game {

std::string SettingsKeys::heroLock(int hero) {
    return "hero_lock_" + std::to_string(hero);
}

std::string SettingsKeys::heroNew(int hero) {
    return "hero_new_" + std::to_string(hero);
}

std::vector<std::string> SettingsKeys::all() {
    // Seven fixed keys, 28 lock keys, 28 badge keys and fifteen more fixed keys make 78 in total.
    std::vector<std::string> keys = {USER_KEY_FIRST, TAG_NEED_HELP, USER_CURHERO,        KEY_HERO_LV,
                                     KEY_HERO_EXP,   HERO_COUNT,    KEY_LOCKHERO_BYRESID};
    for (int hero = 1; hero <= HeroRoster::kHeroCount; ++hero)
        keys.push_back(heroLock(hero));
    // A second loop keeps the badge keys together after hero_lock_28, not interleaved with the
    // lock keys.
    for (int hero = 1; hero <= HeroRoster::kHeroCount; ++hero)
        keys.push_back(heroNew(hero));
    for (const char* key : {USERDATA_BIAONUM, KEY_NAME, USER_KEY_SCORE, USER_KEY_BEST,
                            USER_COUNT_FOR_ENTER_GAME, USER_KEY_HAS_EVALUTE, YEAR_MONTH_DAY, KEY_MUSIC,
                            KEY_EFFECT, KEY_TIJIAO, KEY_SHOW_TASKTIPS, USER_KEY_TASK_TOTAL_COMPLETED,
                            USER_KEY_TASK_CUR_COUNT, USER_KEY_TASK_INDEX, USER_KEY_TASK_CUR_NEED}) {
        keys.emplace_back(key);
    }
    return keys;
}

} // namespace game

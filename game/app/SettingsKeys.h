#pragma once

#include <string>
#include <vector>

namespace game {

// The logical keys of the protected settings store. Integers are stored as "%d", booleans as "0"/"1".
// Per-hero keys take a hero number 1..28.
class SettingsKeys {
public:
    static constexpr const char* USER_KEY_FIRST = "USER_KEY_FIRST";
    static constexpr const char* TAG_NEED_HELP = "tag_need_help";
    static constexpr const char* USER_CURHERO = "user_curhero";
    static constexpr const char* KEY_HERO_LV = "key_hero_lv";
    static constexpr const char* KEY_HERO_EXP = "key_hero_exp";
    static constexpr const char* HERO_COUNT = "hero_count";
    static constexpr const char* KEY_LOCKHERO_BYRESID = "key_lockhero_byresid";
    static constexpr const char* USERDATA_BIAONUM = "userdata_biaonum";
    static constexpr const char* KEY_NAME = "key_name";
    static constexpr const char* USER_KEY_SCORE = "user_key_score";
    static constexpr const char* USER_KEY_BEST = "user_key_best";
    static constexpr const char* USER_COUNT_FOR_ENTER_GAME = "user_count_for_enter_game";
    static constexpr const char* USER_KEY_HAS_EVALUTE = "user_key_has_evalute";
    static constexpr const char* YEAR_MONTH_DAY = "year_month_day";
    static constexpr const char* KEY_MUSIC = "key_music";
    static constexpr const char* KEY_EFFECT = "key_effect";
    static constexpr const char* KEY_TIJIAO = "key_tijiao";
    static constexpr const char* KEY_SHOW_TASKTIPS = "key_show_tasktips";
    static constexpr const char* USER_KEY_TASK_TOTAL_COMPLETED = "user_key_task_total_completed";
    static constexpr const char* USER_KEY_TASK_CUR_COUNT = "user_key_task_cur_count";
    static constexpr const char* USER_KEY_TASK_INDEX = "user_key_task_index";
    static constexpr const char* USER_KEY_TASK_CUR_NEED = "user_key_task_cur_need";

    // "hero_lock_%d": the hero is unlocked.
    static std::string heroLock(int hero);
    // "hero_new_%d": the hero shows its "new" badge.
    static std::string heroNew(int hero);

    // Every logical key, the per-hero ones for heroes 1..28, in catalogue order.
    static std::vector<std::string> all();
};

} // namespace game

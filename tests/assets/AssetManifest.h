/*
 * Builds the lists of asset paths and frame names that the tests walk, as strings relative to the
 * assets folder; nothing here opens a file. sheetFrames() maps a sheet's property list to the
 * frames expected in it, plainFiles() returns single files, and both fill in numbers through
 * format(). The idle sheets are a bare list without frames, because the test pools them and
 * accepts an idle frame from whichever sheet holds it. Both functions build a fresh container per
 * call and share no state.
 */
#pragma once

// Every file and sprite frame the game names, as the game builds the names.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace asset_test {

// pattern with each "%d" replaced by the next value, as the game builds its names.
template <typename... Ints> std::string format(std::string_view pattern, Ints... values) {
    // At least one value must be passed, since an array of unstated size cannot be built from an
    // empty list. The braces also reject narrowing, so a long variable does not compile here.
    const int args[] = {values...};
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // At the last character substr gives a one-character view, so nothing is read past the
        // end. Once the values run out, a further "%d" is copied as it stands. Example:
        // "hero_d_%d_%d.png" with 3 and 0 gives "hero_d_3_0.png".
        if (pattern.substr(i, 2) == "%d" && next < sizeof...(values)) {
            out += std::to_string(args[next++]);
            // Steps over the 'd'; the loop's own increment has already been spent on the '%'.
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// Sheet -> the frames the game asks it for.
inline std::map<std::string, std::vector<std::string>> sheetFrames() {
    std::map<std::string, std::vector<std::string>> sheets;
    // Heroes whose sheet must also hold numbered circle frames, on top of the single "circle"
    // frame that all 28 have.
    const std::set<int> spinning = {5, 7, 8, 9, 11, 13, 14, 16, 18, 19, 21, 25, 26};
    for (int n = 1; n <= 28; ++n) {
        // Indexing creates the entry on first use, and a map reference stays valid while other
        // entries are added.
        auto& f = sheets[format("hero/hero_%d.plist", n)];
        for (const char* part :
             {"touch_1", "touch_2", "touch_3", "move_up", "move_down", "circle", "lose_1", "lose_2"}) {
            f.push_back(format("hero_%d_", n) + part + ".png");
        }
        if (spinning.count(n)) {
            // Hero 13 has 2 numbered circle frames, hero 19 has 3 and the others in the set have
            // 4. So hero 13 needs 8 + 2 = 10 frames and hero 5 needs 8 + 4 = 12.
            const int k = n == 13 ? 2 : n == 19 ? 3 : 4;
            for (int i = 1; i <= k; ++i) {
                f.push_back(format("hero_%d_circle_%d.png", n, i));
            }
        }
    }
    for (int i = 1; i <= 5; ++i) {
        sheets["hero/fail.plist"].push_back(format("fail_%d.png", i));
    }
    for (int i = 1; i <= 3; ++i) {
        sheets["hero/move_anim.plist"].push_back(format("move_anim_%d.png", i));
    }
    for (const char* card :
         {"hero_item_bg_0_0.png", "hero_item_bg_0_1.png", "hero_item_bg_1_0.png", "hero_item_bg_1_1.png"}) {
        sheets["herofamily/hero_f_img.plist"].push_back(card);
    }
    // Sheet 0 ends up with 3 * 5 = 15 frames, sheets 1 to 3 with 15 + 6 = 21, and sheet 4 with 15
    // + 7 = 22.
    for (int t = 0; t <= 4; ++t) {
        auto& f = sheets[format("spring/springs%d.plist", t)];
        for (int c = 1; c <= 3; ++c) {
            for (int i = 1; i <= 5; ++i) {
                f.push_back(format("spring%d_%d_%d.png", t, c, i));
            }
        }
        // The t > 0 test sits in the loop condition, so sheet 0 gets no frames with a middle
        // number of 0.
        for (int i = 1; t > 0 && i <= (t == 4 ? 7 : 6); ++i) {
            f.push_back(format("spring%d_0_%d.png", t, i));
        }
    }
    sheets["common/hands.plist"] = {"shou0.png", "shou1.png"};
    // Both kinds share one sheet, which therefore needs 2 * 14 = 28 frames.
    for (int kind = 2; kind <= 3; ++kind) {
        for (int i = 1; i <= 14; ++i) {
            sheets["bg/paopaos.plist"].push_back(format("paopao%d_%d.png", kind, i));
        }
    }
    // Indexing alone inserts the sheet with an empty frame list. The test then still reads the
    // sheet and requires it to hold at least one frame, but asks for no frame by name.
    sheets["leida/leida0.plist"];
    sheets["leida/leida_lan0.plist"];
    return sheets;
}

// Kept out of sheetFrames() because the idle frames are looked up in the union of these sheets. A
// new idle sheet has to be added here or its frames are not found.
inline const char* const kIdleSheets[] = {"hero/hero_d.plist", "hero/hero_d2.plist", "hero/hero_d3.plist",
                                          "hero/hero_d4.plist", "hero/hero_d5.plist"};

// Starts from the fixed names and appends the numbered and suffixed families below. Sheet property
// lists are not in this list; they are checked through sheetFrames() and kIdleSheets.
inline std::vector<std::string> plainFiles() {
    std::vector<std::string> files = {
        "common/btn_back_0.png",
        "common/num_bg.png",
        "common/red_btn.png",
        "common/score_bg.png",
        "common/sp_biao.png",
        "common/title_bg.png",
        "bg/bg_index_2_1.png",
        "index/btn_play.png",
        "index/btn_pvp.png",
        "index/img_btn_about.png",
        "index/img_btn_exit.png",
        "index/img_btn_help.png",
        "index/img_btn_hero.png",
        "index/img_btn_info.png",
        "index/img_btn_message.png",
        "index/img_btn_more.png",
        "index/img_btn_music.png",
        "index/img_btn_music1.png",
        "index/img_btn_tasks.png",
        "index/img_btn_vs.png",
        "index/shop_tips.png",
        "ResultLayer/lv.png",
        "ResultLayer/new.png",
        "ResultLayer/re_bg_pvp.png",
        "ResultLayer/re_bg_score.png",
        "ResultLayer/re_draw_bg.png",
        "ResultLayer/re_exp_bg.png",
        "ResultLayer/re_exp_full.png",
        "ResultLayer/re_exp_null.png",
        "ResultLayer/re_home_0.png",
        "ResultLayer/re_lose_bg.png",
        "ResultLayer/re_mark_0.png",
        "ResultLayer/re_rank_0.png",
        "ResultLayer/re_replay_0.png",
        "ResultLayer/re_win_bg.png",
        "evaluate/eva_bg.png",
        "evaluate/eva_later.png",
        "evaluate/eva_now.png",
        "playerInfo/bg.png",
        "playerInfo/btn_close.png",
        "playerInfo/btn_play.png",
        "playerInfo/btn_setName.png",
        "playerInfo/exp_bg.png",
        "playerInfo/exp_frame.png",
        "playerInfo/exp_full.png",
        "playerInfo/exp_null.png",
        "playerInfo/input_bg.png",
        "playerInfo/name_frame.png",
        "pvp/beforepvp_info_bg_blue.png",
        "pvp/beforepvp_info_bg_red.png",
        "pvp/btn_startpvp.png",
        "pvp/icon_vs.png",
        "pvp/info_bg_blue1.png",
        "pvp/info_bg_red1.png",
        "pvp/info_cover1.png",
        "pvp/info_cover_ko.png",
        "pvp/loading_bg.png",
        "pvp/loading_circle.png",
        "pvp/lv.png",
        "tasks/bg_down.png",
        "tasks/bg_up.png",
        "tasks/btn_show.png",
        "tasks/progress_bg.png",
        "tasks/progress_full.png",
        "tasks/title_bg.png",
        "tasks/vs_popup_right.png",
        "tasks/vs_target_com_notpopup.png",
        "tasks/vs_target_com_popup.png",
        "herofamily/new.png",
        "herofamily/toast_bg.png",
        "leida/leida0.png",
        "leida/leida_lan0.png",
    };
    // Two files per number, such as bg_index_2.png and bg_index_2_0.png. The single
    // bg_index_2_1.png fits neither pattern and is in the fixed list above.
    for (int s = 0; s <= 3; ++s) {
        files.push_back(format("bg/bg_index_%d.png", s));
        files.push_back(format("bg/bg_index_%d_0.png", s));
    }
    // Pictures with one version per language: 6 bases times 3 suffixes give 18 files.
    for (const char* base :
         {"index/img_title", "ResultLayer/re_title_over", "ResultLayer/re_title_timeout",
          "ResultLayer/re_title_win", "ResultLayer/re_title_draw", "ResultLayer/re_title_lose"}) {
        for (const char* suffix : {"_cn.png", "_ja.png", "_en.png"}) {
            files.push_back(std::string(base) + suffix);
        }
    }
    for (int i = 0; i <= 3; ++i) {
        files.push_back(format("Music/snd_bg_%d.mp3", i));
    }
    for (const char* effect :
         {"snd_btnclick", "snd_die", "snd_cross", "snd_bestscore", "snd_getbiao", "snd_tiao", "KO",
          "match_ready", "match_3", "match_2", "match_1", "match_go", "task_complete", "addJingyan"}) {
        files.push_back(std::string("Music/") + effect + ".mp3");
    }
    for (const char* data :
         {"wallinfo", "help", "pvpinfos", "pvpindexs", "vsinfos", "vsindexs", "taskdata", "tasks", "tasks_ja",
          "tasks_en", "Localizable_zh", "Localizable_ja", "Localizable_en"}) {
        files.push_back(std::string("Data/") + data + ".plist");
    }
    return files;
}

} // namespace asset_test

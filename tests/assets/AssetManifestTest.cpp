// Every asset the game names exists and reads with the engine's own readers.

#include "engine/base/Utf8.h"
#include "engine/scene/ArmatureDataReader.h"
#include "engine/scene/BMFontConfiguration.h"
#include "engine/scene/ParticleConfig.h"
#include "tests/assets/AssetFiles.h"

#include <filesystem>
#include <map>
#include <set>

namespace {

using asset_test::readAsset;
using asset_test::readPlist;

// pattern with each "%d" replaced by the next value, as the game builds its names.
template <typename... Ints> std::string format(std::string_view pattern, Ints... values) {
    const int args[] = {values...};
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.substr(i, 2) == "%d" && next < sizeof...(values)) {
            out += std::to_string(args[next++]);
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// Sheet -> the frames the game asks it for.
std::map<std::string, std::vector<std::string>> sheetFrames() {
    std::map<std::string, std::vector<std::string>> sheets;
    const std::set<int> spinning = {5, 7, 8, 9, 11, 13, 14, 16, 18, 19, 21, 25, 26};
    for (int n = 1; n <= 28; ++n) {
        auto& f = sheets[format("hero/hero_%d.plist", n)];
        for (const char* part :
             {"touch_1", "touch_2", "touch_3", "move_up", "move_down", "circle", "lose_1", "lose_2"}) {
            f.push_back(format("hero_%d_", n) + part + ".png");
        }
        if (spinning.count(n)) {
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
    for (int t = 0; t <= 4; ++t) {
        auto& f = sheets[format("spring/springs%d.plist", t)];
        for (int c = 1; c <= 3; ++c) {
            for (int i = 1; i <= 5; ++i) {
                f.push_back(format("spring%d_%d_%d.png", t, c, i));
            }
        }
        for (int i = 1; t > 0 && i <= (t == 4 ? 7 : 6); ++i) {
            f.push_back(format("spring%d_0_%d.png", t, i));
        }
    }
    sheets["common/hands.plist"] = {"shou0.png", "shou1.png"};
    for (int kind = 2; kind <= 3; ++kind) {
        for (int i = 1; i <= 14; ++i) {
            sheets["bg/paopaos.plist"].push_back(format("paopao%d_%d.png", kind, i));
        }
    }
    sheets["leida/leida0.plist"];
    sheets["leida/leida_lan0.plist"];
    return sheets;
}

const char* const kIdleSheets[] = {"hero/hero_d.plist", "hero/hero_d2.plist", "hero/hero_d3.plist",
                                   "hero/hero_d4.plist", "hero/hero_d5.plist"};

std::vector<std::string> plainFiles() {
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
    for (int s = 0; s <= 3; ++s) {
        files.push_back(format("bg/bg_index_%d.png", s));
        files.push_back(format("bg/bg_index_%d_0.png", s));
    }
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

TEST(AssetManifest, EveryNamedFileExists) {
    for (const std::string& name : plainFiles()) {
        EXPECT_TRUE(std::filesystem::is_regular_file(asset_test::assetPath(name))) << name;
    }
}

// The frames a sheet defines, after checking its page and frame rectangles.
std::set<std::string> readSheet(const std::string& plist) {
    std::set<std::string> names;
    auto root = readPlist(plist);
    if (!root) {
        return names;
    }
    const engine::Value* frames = root->get("frames");
    const engine::Value* meta = root->get("metadata");
    EXPECT_TRUE(frames && frames->isDictionary() && meta) << plist;
    if (!frames || !meta) {
        return names;
    }
    const int fmt = meta->get("format") ? meta->get("format")->intValue() : -1;
    EXPECT_TRUE(fmt == 2 || fmt == 3) << plist;
    const std::string folder = std::filesystem::path(plist).parent_path().generic_string();
    EXPECT_TRUE(std::filesystem::is_regular_file(
        asset_test::assetPath(folder + "/" + meta->textForKey("textureFileName"))))
        << plist << " page " << meta->textForKey("textureFileName");
    for (const auto& [name, frame] : frames->entries()) {
        EXPECT_FALSE(frame->textForKey(fmt == 3 ? "textureRect" : "frame").empty()) << plist << " " << name;
        EXPECT_FALSE(frame->textForKey(fmt == 3 ? "spriteSourceSize" : "sourceSize").empty())
            << plist << " " << name;
        names.insert(name);
    }
    return names;
}

TEST(AssetManifest, SheetsHoldEveryFrameNamed) {
    for (const auto& [plist, wanted] : sheetFrames()) {
        const auto have = readSheet(plist);
        EXPECT_FALSE(have.empty()) << plist;
        for (const std::string& frame : wanted) {
            EXPECT_TRUE(have.count(frame)) << plist << " lacks " << frame;
        }
    }
    std::set<std::string> idle;
    for (const char* plist : kIdleSheets) {
        const auto have = readSheet(plist);
        idle.insert(have.begin(), have.end());
    }
    for (int n = 1; n <= 28; ++n) {
        for (int i = 0; i <= 7; ++i) {
            EXPECT_TRUE(idle.count(format("hero_d_%d_%d.png", n, i))) << "no idle frame " << n << "/" << i;
        }
    }
}

// Armature file -> the armature it must define.
const std::pair<const char*, const char*> kArmatures[] = {
    {"wall/bingyuan.ExportJson", "bingyuan"},
    {"wall/rongdong.ExportJson", "rongdong"},
    {"wall/zhulin.ExportJson", "zhulin"},
    {"wall/yinghua.ExportJson", "yinghua"},
    {"ResultLayer/xingxing.ExportJson", "xingxing"},
    {"leida/leida.ExportJson", "leida"},
    {"leida/leida_lan.ExportJson", "leida_lan"},
};

TEST(AssetManifest, ArmaturesParseAndFindTheirFrames) {
    for (const auto& [file, name] : kArmatures) {
        auto text = readAsset(file);
        ASSERT_TRUE(text) << file;
        auto data = engine::ArmatureDataReader::parse(*text, file);
        ASSERT_TRUE(data) << file;
        ASSERT_EQ(data->armatures.size(), 1u) << file;
        EXPECT_EQ(data->armatures[0].name, name);
        ASSERT_FALSE(data->animations.empty()) << file;
        ASSERT_FALSE(data->animations[0].movements.empty()) << file << " has no animation 0";
        std::set<std::string> frames;
        const std::string folder = std::filesystem::path(file).parent_path().generic_string();
        ASSERT_FALSE(data->configFilePaths.empty()) << file;
        for (const std::string& sheet : data->configFilePaths) {
            const auto have = readSheet(folder + "/" + sheet);
            frames.insert(have.begin(), have.end());
        }
        for (const auto& bone : data->armatures[0].bones) {
            for (const auto& display : bone.displays) {
                EXPECT_TRUE(frames.count(display.name)) << file << " shows missing frame " << display.name;
            }
        }
    }
}

// The pillar picture covers the theme's body exactly, so the hit boxes match what the player sees.
TEST(AssetManifest, PillarTexturesHaveTheBodySize) {
    const struct {
        const char* file;
        float w, h;
    } bodies[] = {{"wall/bingyuan.ExportJson", 202, 1338},
                  {"wall/rongdong.ExportJson", 192, 1339},
                  {"wall/zhulin.ExportJson", 144, 1467},
                  {"wall/yinghua.ExportJson", 189, 1467}};
    for (const auto& b : bodies) {
        auto text = readAsset(b.file);
        ASSERT_TRUE(text) << b.file;
        auto data = engine::ArmatureDataReader::parse(*text, b.file);
        ASSERT_TRUE(data && !data->textures.empty()) << b.file;
        EXPECT_EQ(data->textures[0].width, b.w) << b.file;
        EXPECT_EQ(data->textures[0].height, b.h) << b.file;
    }
}

TEST(AssetManifest, ParticlesParseAndHaveTheirPictures) {
    for (const char* file : {"hero/hero_die.plist", "lizi/getcoin.plist"}) {
        auto root = readPlist(file);
        ASSERT_TRUE(root) << file;
        auto config = engine::ParticleConfig::fromDictionary(*root, file);
        ASSERT_TRUE(config) << file;
        EXPECT_GT(config->emissionRate(), 0.0f) << file;
        const std::string folder = std::filesystem::path(file).parent_path().generic_string();
        EXPECT_TRUE(
            std::filesystem::is_regular_file(asset_test::assetPath(folder + "/" + config->textureFileName)))
            << file << " texture " << config->textureFileName;
    }
}

// Fonts that show table texts, and the number fonts, which show ASCII only.
const char* const kTextFonts[] = {"font_1", "font_2", "font_3", "font_10", "font_new_21", "font_new_101"};
const char* const kNumberFonts[] = {"font_6", "font_8", "font_9", "font_new_19", "font_new_41"};

std::shared_ptr<const engine::BMFontConfiguration> readFont(const std::string& name) {
    const std::string file = "fonts/" + name + ".fnt";
    auto text = readAsset(file);
    EXPECT_TRUE(text) << file;
    if (!text) {
        return nullptr;
    }
    auto font = engine::BMFontConfiguration::parse(*text, file);
    EXPECT_TRUE(font) << file;
    if (font) {
        for (const std::string& page : font->getPagePaths()) {
            EXPECT_TRUE(std::filesystem::is_regular_file(asset_test::assetPath(page)))
                << file << " page " << page;
        }
    }
    return font;
}

std::u32string tableCharacters() {
    std::set<char32_t> chars;
    for (const char* table :
         {"Data/Localizable_zh.plist", "Data/Localizable_ja.plist", "Data/Localizable_en.plist",
          "Data/tasks.plist", "Data/tasks_ja.plist", "Data/tasks_en.plist"}) {
        auto root = readPlist(table);
        if (!root) {
            continue;
        }
        for (const auto& [key, value] : root->entries()) {
            for (char32_t c : engine::Utf8::decode(value->text())) {
                chars.insert(c);
            }
        }
    }
    return std::u32string(chars.begin(), chars.end());
}

TEST(AssetManifest, FontsCoverAsciiAndEveryTableCharacter) {
    const std::u32string tableChars = tableCharacters();
    ASSERT_GT(tableChars.size(), 100u);
    for (const char* name : kNumberFonts) {
        auto font = readFont(name);
        for (char32_t c = 32; font && c < 127; ++c) {
            EXPECT_TRUE(font->getGlyph(c)) << name << " lacks U+" << std::hex << unsigned(c);
        }
    }
    for (const char* name : kTextFonts) {
        auto font = readFont(name);
        for (char32_t c = 32; font && c < 127; ++c) {
            EXPECT_TRUE(font->getGlyph(c)) << name << " lacks U+" << std::hex << unsigned(c);
        }
        for (char32_t c : tableChars) {
            if (font && c != U'\n') {
                EXPECT_TRUE(font->getGlyph(c)) << name << " lacks U+" << std::hex << unsigned(c);
            }
        }
    }
}

} // namespace

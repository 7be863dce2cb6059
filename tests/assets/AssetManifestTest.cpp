// Every asset the game names exists and reads with the engine's own readers.

#include "tests/assets/AssetManifest.h"

#include "engine/base/Utf8.h"
#include "engine/scene/ArmatureDataReader.h"
#include "engine/scene/BMFontConfiguration.h"
#include "engine/scene/ParticleConfig.h"
#include "tests/assets/AssetFiles.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

namespace {

using asset_test::format;
using asset_test::kIdleSheets;
using asset_test::plainFiles;
using asset_test::readAsset;
using asset_test::readPlist;
using asset_test::sheetFrames;

TEST(AssetManifest, EveryNamedFileExists) {
    // EXPECT keeps going after a failure, so one run lists every missing file.
    for (const std::string& name : plainFiles()) {
        EXPECT_TRUE(std::filesystem::is_regular_file(asset_test::assetPath(name))) << name;
    }
}

// The frames a sheet defines, after checking its page and frame rectangles.
std::set<std::string> readSheet(const std::string& plist) {
    std::set<std::string> names;
    auto root = readPlist(plist);
    // readPlist has already recorded the failure; the empty set lets the caller go on to its other
    // sheets.
    if (!root) {
        return names;
    }
    const engine::Value* frames = root->get("frames");
    const engine::Value* meta = root->get("metadata");
    EXPECT_TRUE(frames && frames->isDictionary() && meta) << plist;
    // The expectation above records a failure but does not return, so the pointers are tested
    // again before they are used.
    if (!frames || !meta) {
        return names;
    }
    // A missing format becomes -1, which the next check rejects.
    const int fmt = meta->get("format") ? meta->get("format")->intValue() : -1;
    EXPECT_TRUE(fmt == 2 || fmt == 3) << plist;
    // The page name is taken relative to the sheet's folder: for wall/bingyuan0.plist the page is
    // looked up under wall/.
    const std::string folder = std::filesystem::path(plist).parent_path().generic_string();
    EXPECT_TRUE(std::filesystem::is_regular_file(
        asset_test::assetPath(folder + "/" + meta->textForKey("textureFileName"))))
        << plist << " page " << meta->textForKey("textureFileName");
    for (const auto& [name, frame] : frames->entries()) {
        // The two formats name the same facts differently: format 3 has textureRect and
        // spriteSourceSize, format 2 has frame and sourceSize. Only their presence is checked
        // here, not the numbers in them.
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
        // Catches a sheet that could not be read or defines nothing, even if no frame of it is
        // named.
        EXPECT_FALSE(have.empty()) << plist;
        for (const std::string& frame : wanted) {
            EXPECT_TRUE(have.count(frame)) << plist << " lacks " << frame;
        }
    }
    // The idle frames of all sheets are pooled, so a hero's frames may sit in whichever idle sheet
    // has room.
    std::set<std::string> idle;
    for (const char* plist : kIdleSheets) {
        const auto have = readSheet(plist);
        idle.insert(have.begin(), have.end());
    }
    // 28 heroes with 8 frames each: 224 names from hero_d_1_0.png to hero_d_28_7.png.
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

// Follows each armature from its file to its pictures: the file parses, defines one armature of
// the expected name and a first animation with movements, and then each display of its bones is
// looked up among the frames of the sheets it lists.
TEST(AssetManifest, ArmaturesParseAndFindTheirFrames) {
    for (const auto& [file, name] : kArmatures) {
        auto text = readAsset(file);
        // ASSERT where the next lines use the value or index into it, EXPECT where the test can go
        // on. A failed ASSERT ends the whole test, so the armatures after it go unchecked in that
        // run.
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
        // Sheet paths are relative to the armature's own folder. Their frames are merged, since a
        // bone may show a frame from any of the listed sheets.
        for (const std::string& sheet : data->configFilePaths) {
            const auto have = readSheet(folder + "/" + sheet);
            frames.insert(have.begin(), have.end());
        }
        for (const auto& bone : data->armatures[0].bones) {
            for (const auto& display : bone.displays) {
                // The display name must equal the frame name exactly, extension included.
                EXPECT_TRUE(frames.count(display.name)) << file << " shows missing frame " << display.name;
            }
        }
    }
}

// The pillar picture covers the theme's body exactly, so the hit boxes match what the player sees.
TEST(AssetManifest, PillarTexturesHaveTheBodySize) {
    // Width and height in the units of the armature file. A redrawn pillar needs its new size
    // entered here too.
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
        // Only the first texture is measured, so the body has to come first in the file, and the
        // match is exact, with no tolerance.
        EXPECT_EQ(data->textures[0].width, b.w) << b.file;
        EXPECT_EQ(data->textures[0].height, b.h) << b.file;
    }
}

// A pillar sheet holds one tall body and its small glow; a page much wider than the body is decoded and
// kept in memory for nothing.
TEST(AssetManifest, PillarPagesAreMostlyFrames) {
    for (const char* plist :
         {"wall/bingyuan0.plist", "wall/rongdong0.plist", "wall/zhulin0.plist", "wall/yinghua0.plist"}) {
        auto root = readPlist(plist);
        ASSERT_TRUE(root && root->get("frames") && root->get("metadata")) << plist;
        int pageW = 0, pageH = 0;
        // sscanf returns how many numbers it converted: "{256,1400}" gives 2, while a missing or
        // malformed size gives less and stops the test before the zeros are used.
        ASSERT_EQ(std::sscanf(root->get("metadata")->textForKey("size").c_str(), "{%d,%d}", &pageW, &pageH),
                  2)
            << plist;
        long used = 0;
        for (const auto& [name, frame] : root->get("frames")->entries()) {
            int x = 0, y = 0, w = 0, h = 0;
            // "{{2,3},{10,20}}" reads as x 2, y 3, w 10, h 20. The "frame" key belongs to format
            // 2, so a pillar sheet saved as format 3 fails here although readSheet would accept
            // it.
            ASSERT_EQ(std::sscanf(frame->textForKey("frame").c_str(), "{{%d,%d},{%d,%d}}", &x, &y, &w, &h), 4)
                << plist << " " << name;
            EXPECT_LE(x + w, pageW) << plist << " " << name;
            EXPECT_LE(y + h, pageH) << plist << " " << name;
            // Widened before multiplying, so the area is computed as long. Overlapping frames
            // would be counted twice.
            used += static_cast<long>(w) * h;
        }
        // Frames must fill at least three quarters of the page, written without division: a
        // 200x1000 page has 200,000 pixels, so used must reach 150,000, as 150,000 * 4 equals 3 *
        // 200,000.
        EXPECT_GE(used * 4, 3L * pageW * pageH) << plist << " page " << pageW << "x" << pageH;
    }
}

TEST(AssetManifest, ParticlesParseAndHaveTheirPictures) {
    for (const char* file : {"hero/hero_die.plist", "lizi/getcoin.plist"}) {
        auto root = readPlist(file);
        ASSERT_TRUE(root) << file;
        auto config = engine::ParticleConfig::fromDictionary(*root, file);
        ASSERT_TRUE(config) << file;
        // A rate of 0 can parse without complaint, so it is checked separately.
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

// Returns null once a failure is recorded, so callers have to test the font before asking it for
// glyphs.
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
        // Page paths are used as they come, already relative to assets/, unlike the sheet and
        // particle textures, which need their folder put in front.
        for (const std::string& page : font->getPagePaths()) {
            EXPECT_TRUE(std::filesystem::is_regular_file(asset_test::assetPath(page)))
                << file << " page " << page;
        }
    }
    return font;
}

// Collects the distinct characters of the values in all six tables; the keys are left out. The set
// removes repeats, so each character is looked up once per font.
std::u32string tableCharacters() {
    std::set<char32_t> chars;
    for (const char* table :
         {"Data/Localizable_zh.plist", "Data/Localizable_ja.plist", "Data/Localizable_en.plist",
          "Data/tasks.plist", "Data/tasks_ja.plist", "Data/tasks_en.plist"}) {
        auto root = readPlist(table);
        if (!root) {
            // readPlist has already failed the test for this table; the others still contribute.
            continue;
        }
        for (const auto& [key, value] : root->entries()) {
            // Decoded to code points first, so a Chinese character of three UTF-8 bytes counts as
            // one character.
            for (char32_t c : engine::Utf8::decode(value->text())) {
                chars.insert(c);
            }
        }
    }
    return std::u32string(chars.begin(), chars.end());
}

TEST(AssetManifest, FontsCoverAsciiAndEveryTableCharacter) {
    const std::u32string tableChars = tableCharacters();
    // Without this, tables that came back empty would let the character loop below pass with
    // nothing checked.
    ASSERT_GT(tableChars.size(), 100u);
    for (const char* name : kNumberFonts) {
        auto font = readFont(name);
        // Codes 32 to 126, space to tilde: 95 glyphs. A null font ends the loop at once, its
        // failure being recorded in readFont.
        for (char32_t c = 32; font && c < 127; ++c) {
            EXPECT_TRUE(font->getGlyph(c)) << name << " lacks U+" << std::hex << unsigned(c);
        }
    }
    for (const char* name : kTextFonts) {
        auto font = readFont(name);
        for (char32_t c = 32; font && c < 127; ++c) {
            EXPECT_TRUE(font->getGlyph(c)) << name << " lacks U+" << std::hex << unsigned(c);
        }
        // Each text font has to cover the tables of all three languages, so a new character in one
        // translation needs a glyph in all six fonts.
        for (char32_t c : tableChars) {
            // A newline needs no glyph; any other control character in a table, such as a tab,
            // would fail.
            if (font && c != U'\n') {
                EXPECT_TRUE(font->getGlyph(c)) << name << " lacks U+" << std::hex << unsigned(c);
            }
        }
    }
}

} // namespace

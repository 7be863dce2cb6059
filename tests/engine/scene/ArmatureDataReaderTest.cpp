/*
 * Runs ArmatureDataReader::parse on a real exported animation and on short JSON literals, then
 * checks the tree it returns: armatures with bones, and animations with movements, bones and key
 * frames. The second argument of parse is the name by which a log line identifies the input. Input
 * that is not a complete JSON object gives no result and one log line, while fields of the wrong
 * type still parse and fall back to defaults.
 */
#include "engine/scene/ArmatureDataReader.h"

#include "TestFiles.h"
#include "engine/base/Log.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(ArmatureDataReaderTest, RealToolOutput) {
    const std::string path = SKYLARKEN_SHARED_FIXTURES "/thirdparty/armature/bear.ExportJson";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "shared fixtures absent: " << path;
    const auto file = ArmatureDataReader::parse(test::readFile(path), "armature/bear.ExportJson");
    ASSERT_TRUE(file);
    ASSERT_EQ(file->armatures.size(), 1u);
    EXPECT_EQ(file->armatures[0].name, "bear");
    EXPECT_EQ(file->armatures[0].bones.size(), 11u);
    EXPECT_TRUE(file->armatures[0].bones[0].displays.empty()); // a parent-only bone
    EXPECT_EQ(file->armatures[0].bones[1].displays.at(0).name, "bear_body.png");
    ASSERT_EQ(file->animations.size(), 1u);
    const auto& movements = file->animations[0].movements;
    ASSERT_EQ(movements.size(), 2u);
    EXPECT_EQ(movements[0].name, "Animation1");
    EXPECT_EQ(movements[1].name, "Animation2");
    for (const auto& m : movements) {
        EXPECT_EQ(m.duration, 20) << m.name;
        EXPECT_TRUE(m.loop) << m.name;
    }
    // Sixths and thirds have no exact float form, hence the tolerance.
    EXPECT_NEAR(movements[0].speedScale, 1.0f / 6.0f, 1e-6f);
    EXPECT_NEAR(movements[1].speedScale, 1.0f / 3.0f, 1e-6f);
    const MovementBoneData* hero = movements[0].getBone("hero");
    ASSERT_TRUE(hero);
    // Display index -1 marks a key frame at which the bone shows nothing.
    EXPECT_EQ(hero->frames.at(0).displayIndex, -1);
    EXPECT_EQ(file->configFilePaths, std::vector<std::string>{"bear0.plist"});
    EXPECT_EQ(file->textures.size(), 11u);
}

TEST(ArmatureDataReaderTest, ColourAsObjectOrArrayAndFramesSorted) {
    const auto file = ArmatureDataReader::parse(R"({"animation_data":[{"name":"a","mov_data":[{"name":"m",
        "mov_bone_data":[{"name":"b","frame_data":[
          {"fi":10,"color":[{"a":10,"r":20,"g":30,"b":40}]},
          {"fi":0,"color":{"a":1,"r":2,"g":3,"b":400}},
          {"fi":5}]}]}]}]})",
                                                "t.ExportJson");
    ASSERT_TRUE(file);
    // The literal gives the frames as 10, 0, 5, and they come back as 0, 5, 10.
    const auto& frames = file->animations.at(0).movements.at(0).bones.at(0).frames;
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].frameIndex, 0);
    // Components are clamped to a byte, so b 400 becomes 255, and alpha moves from first in the
    // JSON to last in Color4B.
    EXPECT_EQ(frames[0].color, Color4B(2, 3, 255, 1));
    // Frame 5 has no colour and gets opaque white.
    EXPECT_EQ(frames[1].color, Color4B(255, 255, 255, 255));
    EXPECT_EQ(frames[2].color, Color4B(20, 30, 40, 10));
}

TEST(ArmatureDataReaderTest, BadInput) {
    const struct {
        const char* name;
        const char* text;
        bool parses;
    } cases[] = {
        {"empty", "", false},
        {"truncated", R"({"armature_data":[{"name":"x")", false},
        {"root array", "[1,2]", false},
        {"mistyped fields take defaults", R"({"armature_data":[{"name":5,"bone_data":"no"}],
            "animation_data":[{"mov_data":[{"dr":"x","sc":0,"lp":"yes","mov_bone_data":[{"frame_data":[7]}]}]}],
            "config_file_path":[1,"a.plist"]})",
         true},
        {"huge numbers",
         R"({"animation_data":[{"mov_data":[{"dr":1e300,"mov_bone_data":[{"frame_data":[{"fi":-1e300}]}]}]}]})",
         true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        // The sink captures lines by reference, so the previous sink must be back before lines
        // goes out of scope at the end of the pass.
        auto previous = Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
        const auto file = ArmatureDataReader::parse(c.text, "bad/x.ExportJson");
        Log::setSink(previous);
        EXPECT_EQ(file.has_value(), c.parses) << c.name;
        if (!c.parses) {
            ASSERT_EQ(lines.size(), 1u) << c.name;
            EXPECT_NE(lines[0].find("bad/x.ExportJson"), std::string::npos) << c.name;
        }
    }
    // Index 3 is the row with mistyped fields, so a row put in before it would shift this check.
    // Its dr "x" gives 0, sc 0 gives 1, lp "yes" gives true, and the 7 among the frames and the 1
    // among the config paths are dropped.
    const auto file = ArmatureDataReader::parse(cases[3].text, "t");
    const MovementData& movement = file->animations.at(0).movements.at(0);
    EXPECT_EQ(movement.duration, 0);
    EXPECT_EQ(movement.speedScale, 1.0f);
    EXPECT_TRUE(movement.loop);
    EXPECT_TRUE(movement.bones.at(0).frames.empty());
    EXPECT_EQ(file->armatures.at(0).name, "");
    EXPECT_EQ(file->configFilePaths, std::vector<std::string>{"a.plist"});
}

} // namespace
} // namespace engine

#include "engine/scene/Armature.h"

#include "../EngineTest.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/scene/ArmatureDataManager.h"
#include "engine/scene/SpriteFrameCache.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

namespace engine {
namespace {

const std::string kTwo = SKYLARKEN_TEST_DIR "/armature/two.ExportJson";
const std::string kShown = SKYLARKEN_TEST_DIR "/armature/shown.ExportJson";

class ArmatureTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(ArmatureDataManager::getInstance().addArmatureFileInfo(kTwo));
    }
    void TearDown() override {
        ArmatureDataManager::getInstance().removeArmatureFileInfo(kTwo);
        EngineTest::TearDown();
    }
};

TEST_F(ArmatureTest, BoneTransformsAtChosenFramesOfATwoKeyFrameMovement) {
    Armature* armature = Armature::create("two");
    ASSERT_TRUE(armature);
    ASSERT_EQ(armature->getBones().size(), 2u);
    EXPECT_EQ(armature->getBones()[0].getName(), "root"); // parents first, whatever the file order
    scene->addChild(armature);
    armature->getAnimation()->play("swing");

    const float s = std::sqrt(0.5f);
    const struct {
        int frames;
        Point root;   // the root bone's origin
        Point armTip; // (1, 0) in the arm's space
    } cases[] = {
        {0, {100, 0}, {111, 0}},
        {5, {110, 0}, {120 + s, -s}}, // halfway: the arm has turned 45 degrees clockwise
        {5, {120, 0}, {130, -1}},     // the end: a quarter turn
        {5, {120, 0}, {130, -1}},     // does not loop: holds the last key frame
    };
    for (const auto& c : cases) {
        frames(c.frames);
        armature->updateBones();
        const Point root = armature->getBone("root")->getWorldTransform().apply(Point(0, 0));
        const Point tip = armature->getBone("arm")->getWorldTransform().apply(Point(1, 0));
        EXPECT_NEAR(root.x, c.root.x, 1e-3f) << armature->getAnimation()->getCurrentFrame();
        EXPECT_NEAR(root.y, c.root.y, 1e-3f);
        EXPECT_NEAR(tip.x, c.armTip.x, 1e-3f) << armature->getAnimation()->getCurrentFrame();
        EXPECT_NEAR(tip.y, c.armTip.y, 1e-3f) << armature->getAnimation()->getCurrentFrame();
    }
    EXPECT_TRUE(armature->getAnimation()->isComplete());
    EXPECT_EQ(armature->getBone("arm")->getCurrentDisplay(), nullptr); // display index -1
}

TEST_F(ArmatureTest, UnknownNamesAndRemovedFiles) {
    Armature* kept = Armature::create("two");
    kept->retain();
    std::vector<std::string> lines;
    auto previous = Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
    ArmatureDataManager::getInstance().removeArmatureFileInfo(kTwo);
    Armature* gone = Armature::create("two");
    EXPECT_FALSE(ArmatureDataManager::getInstance().addArmatureFileInfo("armature/none.ExportJson"));
    Log::setSink(previous);
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->getBones().empty());
    gone->getAnimation()->playWithIndex(0); // nothing to play, no crash
    EXPECT_FALSE(gone->getAnimation()->isPlaying());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find("two"), std::string::npos);
    EXPECT_NE(lines.back().find("armature/none.ExportJson"), std::string::npos);
    // An armature made before the removal keeps its data.
    kept->getAnimation()->playWithIndex(0);
    kept->update(0.1f);
    EXPECT_EQ(kept->getBones().size(), 2u);
    kept->release();
    ASSERT_TRUE(ArmatureDataManager::getInstance().addArmatureFileInfo(kTwo));
}

// The box of what shows: each display placed by its pivot and its bone; a display without a frame adds
// nothing, and an armature that shows nothing has an empty box.
TEST_F(ArmatureTest, DisplayBoundsHoldWhatTheBonesShow) {
    ASSERT_TRUE(ArmatureDataManager::getInstance().addArmatureFileInfo(kShown));
    Image image;
    image.initWithColor(64, 32, {255, 255, 255, 255});
    RefPtr<Texture> page = Texture::createWithImage(std::move(image));
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    cache.addSpriteFrame(SpriteFrame::create(page.get(), Rect(0, 0, 40, 20)), "disc.png");
    cache.addSpriteFrame(SpriteFrame::create(page.get(), Rect(40, 0, 10, 10)), "tip.png");
    Armature* shown = Armature::create("shown");
    shown->getAnimation()->playWithIndex(0);
    shown->updateBones();
    // disc: 40 x 20 about its centre, 10 up; tip: 10 x 10 from its corner, 30 along the disc's bone.
    EXPECT_EQ(shown->displayBounds(), Rect(-20, 0, 60, 20));
    EXPECT_EQ(shown->getContentSize(), Size(0, 0));
    EXPECT_TRUE(Armature::create("two")->displayBounds().isEmpty());
    cache.removeSpriteFrames();
    ArmatureDataManager::getInstance().removeArmatureFileInfo(kShown);
}

TEST_F(ArmatureTest, RealToolOutputPlaysAnimationZeroAtItsSpeedScale) {
    const std::string path = SKYLARKEN_SHARED_FIXTURES "/thirdparty/armature/bear.ExportJson";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "shared fixtures absent: " << path;
    auto previous = Log::setSink([](std::string_view) {}); // the sheet's page needs an image decoder
    ASSERT_TRUE(ArmatureDataManager::getInstance().addArmatureFileInfo(path));
    Armature* bear = Armature::create("bear");
    Log::setSink(previous);
    EXPECT_EQ(bear->getBones().size(), 11u);
    scene->addChild(bear);
    bear->getAnimation()->playWithIndex(0);
    EXPECT_EQ(bear->getAnimation()->getCurrentMovementID(), "Animation1");
    frames(60); // one second at sc 1/6: ten frames
    EXPECT_NEAR(bear->getAnimation()->getCurrentFrame(), 10.0f, 1e-2f);
    frames(90); // twenty-five frames: looped to the fifth
    EXPECT_NEAR(bear->getAnimation()->getCurrentFrame(), 5.0f, 1e-2f);
    EXPECT_TRUE(bear->getAnimation()->isPlaying());
    ArmatureDataManager::getInstance().removeArmatureFileInfo(path);
}

} // namespace
} // namespace engine

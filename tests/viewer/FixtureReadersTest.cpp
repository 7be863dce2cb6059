// The engine's objects built from the real tool output the way the viewer builds them (pages and sheets
// loaded from beside each file), checked against the facts the files themselves state.
#include "ViewerRun.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Armature.h"
#include "engine/scene/ArmatureDataManager.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/SpriteFrameCache.h"

#include <gtest/gtest.h>

namespace viewer::test {
namespace {

using namespace engine;

class FixtureReadersTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kFixtures)) GTEST_SKIP() << "shared fixtures not found at " << kFixtures;
        SdlImageCodec::install();
    }
    void TearDown() override {
        SpriteFrameCache::getInstance().removeSpriteFrames();
        TextureCache::getInstance().removeAllTextures();
        BMFontConfiguration::purgeCache();
    }
    static std::string fixture(const char* name) { return (kFixtures / name).string(); }
    AutoreleasePool pool_;
};

TEST_F(FixtureReadersTest, SheetFramesComeFromTheRealPage) {
    const std::string plist = fixture("sheet/textureTransparentPack.plist");
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile(plist));
    SpriteFrame* ship = cache.getSpriteFrameByName("ship01.png");
    ASSERT_NE(ship, nullptr);
    ASSERT_NE(ship->getTexture(), nullptr);
    EXPECT_EQ(ship->getTexture()->getPixelsWide(), 512);
    EXPECT_EQ(ship->getTexture()->getPixelsHigh(), 1024);
    EXPECT_EQ(cache.getSpriteFrameByName("E1.png")->getTexture(), ship->getTexture()); // one page
    cache.removeSpriteFramesFromFile(plist);
}

TEST_F(FixtureReadersTest, DigitsLabelMeasuresItsAdvancesByItsLines) {
    RefPtr<LabelBMFont> label = LabelBMFont::create("0123456789", fixture("font/scorefont.fnt"));
    // Nine advances of 22, then the last glyph's picture (xoffset 2, width 26); line height 43.
    EXPECT_EQ(label->getContentSize(), Size(9 * 22 + 2 + 26, 43));
    label->setString("0123456789\n0");
    EXPECT_EQ(label->getContentSize(), Size(226, 86));
}

TEST_F(FixtureReadersTest, ParticleBurstEmitsAllAtOnceAndLivesOut) {
    RefPtr<ParticleSystem> burst = ParticleSystem::create(fixture("particle/taken-gem.plist"));
    ASSERT_NE(burst->getTexture(), nullptr);
    EXPECT_EQ(burst->getTexture()->getPixelsWide(), 64);
    constexpr float kStep = 1.0f / 60.0f;
    for (int frame = 0; frame < 5; ++frame)
        burst->update(kStep);
    EXPECT_EQ(burst->getParticleCount(), 20u); // a life of 0: every slot is refilled while it emits
    EXPECT_TRUE(burst->getEmitter()->getConfig().isAdditive());
    // The longest life is the variance, 1.4345 s, after the 0.1 s of emission.
    for (int frame = 5; frame < 95; ++frame)
        burst->update(kStep);
    EXPECT_EQ(burst->getParticleCount(), 0u);
    EXPECT_TRUE(burst->isFinished());
}

TEST_F(FixtureReadersTest, BearBonesFollowTheKeyFrames) {
    const std::string file = fixture("armature/bear.ExportJson");
    ArmatureDataManager& manager = ArmatureDataManager::getInstance();
    ASSERT_TRUE(manager.addArmatureFileInfo(file));
    {
        RefPtr<Armature> bear = Armature::create("bear");
        ASSERT_EQ(bear->getBones().size(), 11u);
        EXPECT_NE(bear->getBone("Layer2")->getCurrentDisplayFrame(), nullptr); // the sheet beside it
        EXPECT_EQ(bear->getBone("hero")->getCurrentDisplay(), nullptr);        // display index -1
        bear->getAnimation()->playWithIndex(0);
        // 60 frames at 1/6 reach key frame 10: the head moved by (-1, -4.8) from its setup (61.75, 48.20).
        for (int frame = 0; frame < 60; ++frame)
            bear->update(1.0f / 60.0f);
        const AffineTransform head = bear->getBone("Layer2")->getWorldTransform();
        EXPECT_NEAR(head.tx, 61.745f - 1.0f, 0.05f);
        EXPECT_NEAR(head.ty, 48.201f - 4.8f, 0.05f);
    }
    manager.removeArmatureFileInfo(file);
}

} // namespace
} // namespace viewer::test

/*
 * Steps a dark fading layer frame by frame and checks its opacity, its clocks and its removal from
 * the parent. A fade takes 30 frames and spans an opacity of 0 to 120, so 15 frames give 60. The
 * clocks belong to the class and not to a layer, so the fixture clears them around each test.
 */
#include "game/kit/BlackBackLayer.h"

#include "../ScreenTestFixture.h"

namespace {

using game::BlackBackLayer;

// The clocks are class-wide: a dialog closed mid-fade elsewhere leaves them running, so each test starts
// them at zero.
class BlackBackLayerTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        BlackBackLayer::fFadeInTime = 0.0f;
        BlackBackLayer::fFadeOutTime = 0.0f;
    }
    void TearDown() override {
        // Cleared here too, so a test that ends in mid-fade leaves nothing for later ones.
        BlackBackLayer::fFadeInTime = 0.0f;
        BlackBackLayer::fFadeOutTime = 0.0f;
        ScreenTest::TearDown();
    }
};

TEST_F(BlackBackLayerTest, FadesInToHalfDarkInHalfASecondAndStaysThere) {
    BlackBackLayer* fade = BlackBackLayer::create(3);
    EXPECT_EQ(fade->getOpacity(), 0);
    EXPECT_EQ(fade->getContentSize(), (engine::Size{1080.0f, 1920.0f}));
    scene->addChild(fade);
    frames(15);
    EXPECT_NEAR(fade->getOpacity(), 60, 1);
    frames(15);
    EXPECT_NEAR(fade->getOpacity(), 120, 1);
    frames(60);
    EXPECT_NEAR(fade->getOpacity(), 120, 1) << "the fade in runs once";
    EXPECT_FLOAT_EQ(BlackBackLayer::fFadeInTime, 0.0f);
}

TEST_F(BlackBackLayerTest, TwoFadingLayersShareOneClockAndFinishSooner) {
    BlackBackLayer* first = BlackBackLayer::create(3);
    BlackBackLayer* second = BlackBackLayer::create(3);
    scene->addChild(first);
    scene->addChild(second);
    // Two layers advance the clock twice a frame, so 14 frames make 28 steps. In the next frame
    // the first layer takes step 29 and stops at 29/30 of 120, which is 116.
    frames(14);
    EXPECT_TRUE(second->isScheduled(&BlackBackLayer::updateFadeIn));
    frames(1); // the 30th step of the shared clock, taken by the second layer
    EXPECT_FALSE(second->isScheduled(&BlackBackLayer::updateFadeIn));
    EXPECT_NEAR(second->getOpacity(), 120, 1);
    EXPECT_NEAR(first->getOpacity(), 116, 1);
}

TEST_F(BlackBackLayerTest, DisappearFadesOutAndLeavesItsParent) {
    engine::Node* dialog = engine::Node::create();
    scene->addChild(dialog);
    BlackBackLayer* fade = BlackBackLayer::create(3);
    dialog->addChild(fade);
    // More than the 30 frames of the fade in, so fading out starts from 120.
    frames(40);
    fade->disappear();
    frames(15);
    EXPECT_NEAR(fade->getOpacity(), 60, 1);
    EXPECT_EQ(fade->getParent(), dialog);
    frames(15);
    EXPECT_EQ(dialog->getChildrenCount(), 0u);
    EXPECT_FLOAT_EQ(BlackBackLayer::fFadeOutTime, 0.0f);
}

} // namespace

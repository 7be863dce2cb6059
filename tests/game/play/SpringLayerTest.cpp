/*
 * Checks the ring of three springs under the hero's path: how it is built, scrolled, recycled,
 * reset and frozen. A crossing scrolls the springs by half a screen and then hands the one that
 * left a new bounce count and the last place in the ring. The current index therefore walks 0, 1,
 * 2, 0 while the screen positions stay the same three. Bounce counts come from the queued rows, so
 * a test queues rows before it calls create, move or one of the reset methods.
 */
#include "game/play/SpringLayer.h"

#include "game/play/Spring.h"
#include "tests/game/play/HeroSpringFixture.h"

#include <string>

namespace {

using game::Spring;
using game::SpringLayer;

constexpr float kBaseY = 200.0f;
// Spring anchors stand half a picture above the start point.
constexpr float kSpringY = kBaseY + playtest::kSpringHeight / 2;

class SpringLayerTest : public playtest::HeroSpringFixture {
protected:
    // The start point, the rows and the animations are set up before create, because the layer
    // places its springs and gives them their counts while it is being built.
    void SetUp() override {
        HeroSpringFixture::SetUp();
        SpringLayer::setStartPos({270.0f, kBaseY});
        queueSprings({3, 2, 1});
        Spring::initAnim();
        layer = SpringLayer::create();
        ASSERT_NE(layer, nullptr);
        scene->addChild(layer, 30, 210);
    }
    // One crossing: the scroll and the recycling step 0.32 s later.
    void cross(int nextTimes) {
        queueSprings({nextTimes});
        layer->move();
        // 20 frames are 0.333 s, just past the 0.32 s after which the spring is recycled.
        frames(20);
    }

    SpringLayer* layer = nullptr; // the scene keeps it
};

TEST_F(SpringLayerTest, BuildsThreeSpringsHalfAScreenApart) {
    EXPECT_FLOAT_EQ(SpringLayer::getStartPosY(), kSpringY);
    EXPECT_FLOAT_EQ(SpringLayer::getHelpStartPosY(), 296.0f);
    EXPECT_EQ(SpringLayer::helpStartPos.x, 270.0f);
    const int times[] = {3, 2, 1};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Spring* spring = layer->getSpring(i);
        EXPECT_EQ(spring->getAnchorPoint(), engine::Point(0.5f, 0.0f));
        // The three x values are 270, 810 and 1350, half of the 1080 wide screen apart.
        EXPECT_EQ(spring->getPosition(), engine::Point(270.0f + 540.0f * static_cast<float>(i), kSpringY));
        EXPECT_EQ(spring->getLeftTimes(), times[i]);
        EXPECT_EQ(spring->getFrameName(), "spring1_" + std::to_string(times[i]) + "_1.png");
    }
    EXPECT_EQ(layer->getCurSpring(), layer->getSpring(0));
    EXPECT_EQ(layer->getSecondSpring(), layer->getSpring(1));
}

// After each crossing the spring that left the screen comes back W / 2 behind the last one, with the
// next row's bounces; the current spring is always the one under the hero's column.
TEST_F(SpringLayerTest, RingAfterManyCrossings) {
    for (int crossing = 1; crossing <= 40; ++crossing) {
        SCOPED_TRACE(crossing);
        const int nextTimes = crossing % 3 + 1;
        const Spring* leaving = layer->getCurSpring();
        cross(nextTimes);
        // After crossing 1 the current spring is 1, so slots 0, 1 and 2 hold springs 1, 2 and 0.
        // Spring 0, which has just left, stands at x 1350 with 1 % 3 + 1 = 2 bounces.
        const int cur = crossing % 3;
        ASSERT_EQ(layer->getCurSpringIndex(), cur);
        for (int k = 0; k < 3; ++k) {
            const Spring* spring = layer->getSpring((cur + k) % 3);
            // Compared exactly, so that even a small drift adding up over the 40 crossings would
            // show.
            EXPECT_EQ(spring->getPosition(), engine::Point(270.0f + 540.0f * static_cast<float>(k), kSpringY))
                << "ring slot " << k;
        }
        EXPECT_EQ(leaving, layer->getSpring((cur + 2) % 3));
        EXPECT_EQ(leaving->getLeftTimes(), nextTimes);
        EXPECT_TRUE(leaving->isVisible());
        EXPECT_EQ(layer->getSecondSpring(), layer->getSpring((cur + 1) % 3));
    }
}

TEST_F(SpringLayerTest, BrokenSpringComesBackWhole) {
    Spring* last = layer->getSpring(2); // one bounce
    last->touch();
    // 40 frames are 0.67 s, longer than the 0.57 s that the last squeeze and the break take
    // together.
    frames(40);
    ASSERT_FALSE(last->isVisible());
    cross(3); // spring 0 leaves
    cross(3); // spring 1 leaves
    cross(2); // spring 2, broken, leaves and comes back
    EXPECT_TRUE(last->isVisible());
    EXPECT_EQ(last->getLeftTimes(), 2);
    EXPECT_EQ(last->getFrameName(), "spring1_2_1.png");
}

TEST_F(SpringLayerTest, ResetsForRoundsTutorialAndModes) {
    cross(1);
    cross(1);
    ASSERT_EQ(layer->getCurSpringIndex(), 2);

    // The ring stands at index 2 here, so the reset has to bring back both the order and the
    // positions, not just the counts.
    queueSprings({2, 3, 1});
    layer->reset();
    EXPECT_EQ(layer->getCurSpringIndex(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(layer->getSpring(i)->getPosition(),
                  engine::Point(270.0f + 540.0f * static_cast<float>(i), kSpringY));
    }
    EXPECT_EQ(layer->getSpring(1)->getLeftTimes(), 3);

    app->bInHelp = true;
    layer->changeData();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The tutorial uses its own height, 296, and gives each spring one bounce and the plain
        // picture, whatever counts are still queued.
        EXPECT_EQ(layer->getSpring(i)->getPosition(),
                  engine::Point(270.0f + 540.0f * static_cast<float>(i), 296.0f));
        EXPECT_EQ(layer->getSpring(i)->getLeftTimes(), 1);
        EXPECT_EQ(layer->getSpring(i)->getFrameName(), "spring0_1_1.png");
    }

    app->bInHelp = false;
    layer->getSpring(0)->setPosition(540.0f, 500.0f); // the menu pose
    queueSprings({1, 2, 3});
    layer->changeDataForMode();
    // Unlike reset and changeData, the change of mode leaves the first spring where the menu put
    // it and renews only counts and pictures.
    EXPECT_EQ(layer->getSpring(0)->getPosition(), engine::Point(540.0f, 500.0f));
    EXPECT_EQ(layer->getSpring(2)->getLeftTimes(), 3);
    EXPECT_EQ(layer->getSpring(2)->getFrameName(), "spring1_3_1.png");
}

TEST_F(SpringLayerTest, EndGameFreezesTheScrollAndCancelsTheRecycling) {
    queueSprings({3});
    layer->getSpring(0)->touch();
    layer->move();
    // 5 frames are 0.083 s, so the game ends in the middle of the scroll with the recycling still
    // pending.
    frames(5);
    layer->endGame();
    const engine::Point frozen = layer->getSpring(1)->getPosition();
    frames(40);
    EXPECT_EQ(layer->getSpring(1)->getPosition(), frozen);
    // The 40 frames run well past 0.32 s; an unchanged index shows that the recycling step was
    // cancelled and not merely delayed.
    EXPECT_EQ(layer->getCurSpringIndex(), 0);
    EXPECT_EQ(layer->getSpring(0)->getNumberOfRunningActions(), 0u);
}

TEST_F(SpringLayerTest, TooFewQueuedRowsGiveOneBounceNotACrash) {
    // With no row to read, a spring falls back to a single bounce.
    app->arrWallInfos.clear();
    layer->reset();
    EXPECT_EQ(layer->getSpring(2)->getLeftTimes(), 1);
}

} // namespace

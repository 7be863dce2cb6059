/*
 * Checks the ring of four walls that the course is made of. A crossing scrolls the ring half a
 * screen to the left, and once that has settled the leftmost wall is moved behind the last one
 * with a new row, the score is posted and the current index moves on. The class-wide counter and
 * speed in Wall change along with it, so they are checked here as well. Tests control the course
 * through the row queue and the timing through the frame clock.
 */
#include "game/play/WallLayer.h"

#include "PlayFieldTest.h"
#include "game/app/NotificationNames.h"
#include "game/play/Wall.h"

#include <algorithm>

namespace {

using game::Wall;
using game::WallLayer;
using playtest::kH;
using playtest::kW;
using playtest::PlayFieldTest;

class WallLayerTest : public PlayFieldTest {
protected:
    WallLayer* addLayer() {
        WallLayer* layer = WallLayer::create();
        scene->addChild(layer);
        return layer;
    }
    // One crossing: the scroll and the recycling step after it, with the next row queued.
    void cross(WallLayer* layer) {
        layer->move();
        // 27 frames, enough for both the scroll and the recycling. Nothing is queued here; the
        // caller sets the queue if the new row matters.
        seconds(0.45f);
    }
};

TEST_F(WallLayerTest, BuildsTheRingFromTheQueue) {
    // The counter must start from 0 for the check below: building four walls brings it to 4.
    Wall::clearData();
    app->arrWallInfos.clear();
    for (int i = 0; i < 3; ++i)
        app->arrWallInfos.emplace_back(
            game::WallInfo::create(0.1f * (i + 1), 0.2f, i + 1, 0, -1, 10, 0.0f, 2));
    WallLayer* layer = addLayer();
    EXPECT_EQ(Wall::i_Index, 4);
    EXPECT_EQ(layer->getCurWallIndex(), 1);
    EXPECT_EQ(layer->getCurWall(), layer->getWall(1));
    EXPECT_EQ(layer->getWall(0)->getWallType(), 1);
    // The wall at x 0 stands under the start and takes no row. The three rows go to walls 1 to 3,
    // so wall 2 has hole top 0.2 and type 2.
    EXPECT_FLOAT_EQ(layer->getWall(0)->getHoleSize(), 0.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(layer->getWall(i)->getPosition(), engine::Point(kW / 2 * i, kH / 2));
        EXPECT_EQ(layer->getWall(i)->getParent(), layer);
    }
    for (int i = 1; i < 4; ++i) {
        EXPECT_FLOAT_EQ(layer->getWall(i)->getHoleTop(), 0.1f * i);
        EXPECT_EQ(layer->getWall(i)->getWallType(), i);
    }
}

TEST_F(WallLayerTest, RingStaysHalfAScreenApartAfterManyCrossings) {
    WallLayer* layer = addLayer();
    auto& scores = countPosts(game::notify::kUpdateScore);
    for (int crossing = 1; crossing <= 60; ++crossing) {
        // Runs through 0.10 to 0.49, a different value for each crossing within 40, so a wall
        // still carrying its old row is noticed.
        const float holeTop = 0.1f + 0.01f * static_cast<float>(crossing % 40);
        queueRows(1, holeTop, 0.2f, 1 + crossing % 3, 0.0f);
        const int lastWall = (crossing + 2) % 4; // the wall furthest right before this crossing
        // At crossing 1, wall 3 is furthest right and wall 0 leaves. Afterwards wall 3 stands at
        // 1080, wall 0 at 1620, and the current index is 2.
        const int recycled = (crossing - 1) % 4;
        const int indexBefore = Wall::i_Index;
        layer->move();
        // After 18 frames the score must still be unchanged; the 9 frames that follow bring the
        // post and the recycling.
        seconds(0.3f);
        EXPECT_EQ(scores.count, crossing - 1) << "scored only when the scroll has settled";
        seconds(0.15f);
        ASSERT_EQ(scores.count, crossing);
        EXPECT_EQ(Wall::i_Index, indexBefore + 1) << "exactly one wall recycled";
        EXPECT_EQ(layer->getCurWallIndex(), (1 + crossing) % 4);
        std::vector<float> xs;
        for (int i = 0; i < 4; ++i) {
            xs.push_back(layer->getWall(i)->getPositionX());
            EXPECT_FLOAT_EQ(layer->getWall(i)->getPositionY(), kH / 2);
        }
        std::sort(xs.begin(), xs.end());
        // Sorted because the wall indices rotate. The exact comparison lets no rounding error
        // build up over 60 crossings.
        ASSERT_EQ(xs, (std::vector<float>{0, kW / 2, kW, 3 * kW / 2})) << "crossing " << crossing;
        const Wall* wall = layer->getWall(recycled);
        EXPECT_EQ(wall->getPositionX(), layer->getWall(lastWall)->getPositionX() + kW / 2);
        EXPECT_FLOAT_EQ(wall->getHoleTop(), holeTop) << "recycled with row 0 of the queue";
        EXPECT_EQ(layer->getCurWall()->getPositionX(), kW / 2)
            << "the wall to cross stands ahead of the hero";
    }
}

TEST_F(WallLayerTest, ResetStartsTheRoundAgain) {
    WallLayer* layer = addLayer();
    for (int i = 0; i < 13; ++i)
        cross(layer);
    // The counter goes from 4 to 17 and so passes 11 and 16: 320 + 2 * 64 = 448.
    EXPECT_NEAR(Wall::f_Speed, kH / 6 + 2 * kH / 30, 1e-3) << "steps at walls 11 and 16";
    // The reset below has to cope with a scroll that is only 6 frames old and not finished.
    layer->move();
    seconds(0.1f);
    queueRows(3, 0.4f, 0.3f, 2, 0.0f);
    layer->reset();
    EXPECT_EQ(Wall::i_Index, 4);
    EXPECT_FLOAT_EQ(Wall::f_Speed, kH / 6);
    EXPECT_EQ(layer->getCurWallIndex(), 1);
    // On a reset the first wall gets hole top 1 and hole size 1, unlike a newly built layer, whose
    // first wall has size 0.
    EXPECT_FLOAT_EQ(layer->getWall(0)->getHoleTop(), 1.0f);
    EXPECT_FLOAT_EQ(layer->getWall(0)->getHoleSize(), 1.0f);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(layer->getWall(i)->getWallType(), 2);
        EXPECT_FLOAT_EQ(layer->getWall(i)->getHoleTop(), 0.4f);
    }
    // Ending the game at once stops what is still running; the walls must then stand exactly at
    // their starting places.
    layer->endGame();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(layer->getWall(i)->getPosition(), engine::Point(kW / 2 * i, kH / 2));
}

TEST_F(WallLayerTest, EndGameCancelsThePendingRecycling) {
    WallLayer* layer = addLayer();
    auto& scores = countPosts(game::notify::kUpdateScore);
    layer->move();
    // 9 frames, still before the score and the recycling of this crossing.
    seconds(0.15f);
    layer->endGame();
    const float x = layer->getWall(1)->getPositionX();
    // Long enough for a whole crossing, so a pending step that had survived would post a score or
    // move the index.
    seconds(0.5f);
    EXPECT_EQ(scores.count, 0);
    EXPECT_EQ(layer->getWall(1)->getPositionX(), x);
    EXPECT_EQ(layer->getCurWallIndex(), 1);
}

TEST_F(WallLayerTest, RemoveCoinEmptiesEveryWall) {
    // A coin rate of 1 gives every queued wall its coin, so there is something to remove. The
    // first wall takes no row and is left out of the check before the removal.
    queueRows(3, 0.3f, 0.25f, 1, 1.0f);
    WallLayer* layer = addLayer();
    for (int i = 1; i < 4; ++i)
        ASSERT_NE(layer->getWall(i)->getCoin(), nullptr);
    layer->removeCoin();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(layer->getWall(i)->getCoin(), nullptr);
}

TEST_F(WallLayerTest, ShortQueueIsLoggedNotACrash) {
    app->arrWallInfos.clear();
    WallLayer* layer = addLayer();
    ASSERT_NE(layer, nullptr);
    // The ring has to keep turning without a row, so the index still moves from 1 to 2.
    cross(layer);
    EXPECT_EQ(layer->getCurWallIndex(), 2);
}

} // namespace

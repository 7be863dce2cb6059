/*
 * Checks one wall: two halves with an opening between them, moving or still, and the coin that may
 * hang in the opening. Hole top and hole size are fractions of the screen height measured from the
 * top, while node positions count from the bottom, so most expected values contain 1 minus the
 * fraction. Movement times derive from the class-wide speed, which rises with a counter that each
 * created or reused wall advances; tests that depend on it call clearData first. Theme, tutorial
 * flag and online modes are read from the app, so they are set before a wall is created or reset.
 */
#include "game/play/Wall.h"

#include "PlayFieldTest.h"
#include "engine/scene/ParticleSystem.h"
#include "game/app/NotificationNames.h"
#include "game/play/Coin.h"
#include "game/play/Fire.h"

#include <array>
#include <cmath>

namespace {

using game::Fire;
using game::Wall;
using playtest::kH;
using playtest::kW;
using playtest::PlayFieldTest;

class WallTest : public PlayFieldTest {
protected:
    // A wall placed as the wall layer places it, in the running scene.
    Wall* addWall(float holeTop, float holeSize, float coinRate, int type) {
        // The theme and the mode flags of the app take effect here, so they have to be set before
        // the call.
        Wall* wall = Wall::createWithType(holeTop, holeSize, coinRate, type);
        // This is the centre of a wall as tall as the screen, so heights in the wall's space equal
        // heights on the screen.
        wall->setPosition(kW / 2, kH / 2);
        scene->addChild(wall);
        return wall;
    }
    // Lower edge of the upper half and upper edge of the lower half, in the wall's space.
    static float openingTop(const Wall* wall) {
        // The upper half is turned by 180 degrees about its anchor at the bottom middle, so it
        // hangs down from its position and its free edge lies one body height lower.
        return wall->getTopFire()->getPositionY() - wall->getTopFire()->getContentSize().height;
    }
    // The lower half is anchored at its top middle, so its position is already the edge of the
    // opening.
    static float openingBottom(const Wall* wall) { return wall->getBottomFire()->getPositionY(); }
};

TEST_F(WallTest, HalvesFrameTheOpeningInEveryTheme) {
    const struct {
        int theme;
        float holeTop, holeSize;
    } cases[] = {{1, 0.3f, 0.2f}, {2, 0.45f, 0.3f}, {3, 0.1f, 0.15f}, {4, 0.6f, 0.25f}};
    for (const auto& c : cases) {
        app->iThemeIndex = c.theme;
        Wall* wall = addWall(c.holeTop, c.holeSize, 0.0f, 1);
        const engine::Size body = Fire::BODY_SIZE[c.theme - 1];
        EXPECT_EQ(wall->getContentSize(), engine::Size(body.width, kH));
        EXPECT_FLOAT_EQ(wall->getTopFire()->getRotation(), 180.0f);
        EXPECT_EQ(wall->getTopFire()->getAnchorPoint(), engine::Point(0.5f, 0.0f));
        EXPECT_EQ(wall->getBottomFire()->getAnchorPoint(), engine::Point(0.5f, 1.0f));
        EXPECT_FLOAT_EQ(wall->getTopFire()->getPositionX(), body.width / 2);
        EXPECT_FLOAT_EQ(wall->getBottomFire()->getPositionX(), body.width / 2);
        // For theme 1 the opening runs from 0.7 * 1920 = 1344 down to 0.5 * 1920 = 960, and the
        // middle probed below is 1152.
        EXPECT_NEAR(openingTop(wall), (1 - c.holeTop) * kH, 1e-3);
        EXPECT_NEAR(openingBottom(wall), (1 - c.holeTop - c.holeSize) * kH, 1e-3);
        EXPECT_EQ(wall->getTopFire()->getNumberOfRunningActions(), 0u);

        // World points: the opening's middle is free, a point above or below it is a hit.
        const float worldBase = kH / 2 - kH / 2; // the wall's space starts at the bottom of the screen
        const float mid = worldBase + (1 - c.holeTop - c.holeSize / 2) * kH;
        EXPECT_FALSE(wall->isContainPos({kW / 2, mid})) << "theme " << c.theme;
        // 2 units past an edge are already inside a half, so the hit area has to reach almost to
        // the drawn edge.
        EXPECT_TRUE(wall->isContainPos({kW / 2, worldBase + openingTop(wall) + 2})) << "theme " << c.theme;
        EXPECT_TRUE(wall->isContainPos({kW / 2, worldBase + openingBottom(wall) - 2})) << "theme " << c.theme;
        // The wall ends half a body width from its centre, so this point is clear of it by another
        // half.
        EXPECT_FALSE(wall->isContainPos({kW / 2 + body.width, mid + 300})) << "beside the wall";
        scene->removeChild(wall);
    }
}

TEST_F(WallTest, SpeedRisesAtTheTenCountsAndNeverInTheTutorial) {
    for (const bool help : {false, true}) {
        app->bInHelp = help;
        Wall::clearData();
        Wall* wall = addWall(0.3f, 0.25f, 0.0f, 1);
        ASSERT_EQ(Wall::i_Index, 1);
        EXPECT_FLOAT_EQ(Wall::f_Speed, kH / 6);
        int steps = 0;
        for (int counter = 2; counter <= 70; ++counter) {
            // Reuse advances the counter in the tutorial too; only the speed is held there.
            wall->reuse();
            ASSERT_EQ(Wall::i_Index, counter);
            // The steps fall on 11, 16, 21 and so on up to 56, ten in all. Each adds 64, which
            // takes the speed from 320 to 960, half the screen height per second, and the counters
            // up to 70 show that it stays there.
            if (!help && counter >= 11 && counter <= 56 && (counter - 11) % 5 == 0) ++steps;
            EXPECT_NEAR(Wall::f_Speed, kH / 6 + steps * kH / 30, 1e-3) << "counter " << counter;
        }
        EXPECT_EQ(steps, help ? 0 : 10);
        if (!help) {
            EXPECT_NEAR(Wall::f_Speed, kH / 2, 1e-3);
        }
        Wall::clearData();
        EXPECT_EQ(Wall::i_Index, 0);
        EXPECT_FLOAT_EQ(Wall::f_Speed, kH / 6);
        scene->removeChild(wall);
    }
}

TEST_F(WallTest, SlidingOpeningKeepsItsSizeBetweenItsTargets) {
    for (const bool help : {false, true}) {
        app->bInHelp = help;
        app->iThemeIndex = 1;
        Wall::clearData();
        Wall* wall = addWall(0.3f, 0.25f, 0.0f, 2);
        const float topH = Fire::BODY_SIZE[0].height;
        // The upper half's position is its upper end, so at kH + topH its free edge is level with
        // the top of the screen. The tutorial stops 300 units below that.
        const float topHigh = kH + topH - (help ? 300.0f : 0.0f);
        EXPECT_FLOAT_EQ(wall->getTopHighY(), topHigh);
        EXPECT_FLOAT_EQ(wall->getBottomLowY(), kH * 0.4375f);
        EXPECT_FLOAT_EQ(wall->getBottomHighY(), topHigh - kH * 0.25f - topH);
        // Both targets of the upper half lie one opening, 480, plus one body height above those of
        // the lower half. That fixed distance is what keeps the opening's size constant.
        EXPECT_FLOAT_EQ(wall->getTopLowY(), kH * 0.4375f + kH * 0.25f + topH);
        // Outside the tutorial the way is 600 units at a speed of 320, so 1.875 s; in the tutorial
        // it is 300 units and half that time.
        EXPECT_FLOAT_EQ(wall->getTopTime(), (wall->getTopHighY() - wall->getTopLowY()) / (kH / 6));
        // Up to the top, down to the low point and up again: the opening keeps its size throughout.
        float highest = 0.0f, lowest = kH;
        const int legFrames = static_cast<int>(std::lround(wall->getTopTime() / playtest::kFrame));
        // Three legs cover the way up from the starting place, the full way down and the way up
        // again, so both turning points are passed.
        for (int frame = 0; frame < 3 * legFrames; ++frame) {
            frames(1);
            ASSERT_NEAR(openingTop(wall) - openingBottom(wall), kH * 0.25f, 0.05f) << "frame " << frame;
            highest = std::max(highest, openingTop(wall));
            lowest = std::min(lowest, openingBottom(wall));
        }
        // Positions are seen only once per frame, so a turning point can be missed by up to one
        // frame's travel, 320 / 60 = 5.3 units.
        const float framePath = kH / 6 * playtest::kFrame;
        EXPECT_NEAR(highest, help ? kH - 300.0f : kH, framePath);
        EXPECT_NEAR(lowest, kH * 0.4375f, framePath);
        scene->removeChild(wall);
    }
}

TEST_F(WallTest, ClosingHalvesMeetOutsideTheTutorialAndCloseHalfWayInIt) {
    for (const bool help : {false, true}) {
        app->bInHelp = help;
        Wall::clearData();
        Wall* wall = addWall(0.3f, 0.2f, 0.0f, 3);
        const float hole = kH * 0.2f;
        // With an opening of 384 each half moves 192, so that they meet in the middle. In the
        // tutorial each moves 96 and half of the opening stays free.
        EXPECT_FLOAT_EQ(wall->getTopShift(), help ? hole * 0.25f : hole * 0.5f);
        // The halves run at half the wall speed: 192 / 160 = 1.2 s. The tutorial keeps this time
        // for half the way and is therefore slower.
        EXPECT_FLOAT_EQ(wall->getTopTime(), hole * 0.5f / (kH / 6 * 0.5f)) << "tutorial keeps the times";
        float narrowest = hole;
        const int legFrames = static_cast<int>(std::lround(wall->getTopTime() / playtest::kFrame));
        // One leg is 72 frames; closing and opening once plus 10 spare frames make sure the
        // narrowest moment is seen.
        for (int frame = 0; frame < 2 * legFrames + 10; ++frame) {
            frames(1);
            narrowest = std::min(narrowest, openingTop(wall) - openingBottom(wall));
        }
        EXPECT_NEAR(narrowest, help ? hole / 2 : 0.0f, 0.5f);
        scene->removeChild(wall);
    }
}

TEST_F(WallTest, StillWallsDoNotMoveEvenInTheTutorial) {
    // Type 1 is the still wall; 0 and 7 stand for values with no movement of their own and must
    // behave like it.
    for (const int type : {1, 0, 7}) {
        for (const bool help : {false, true}) {
            app->bInHelp = help;
            Wall* wall = addWall(0.3f, 0.2f, 0.0f, type);
            const engine::Point top = wall->getTopFire()->getPosition();
            frames(30);
            EXPECT_EQ(wall->getTopFire()->getPosition(), top) << "type " << type;
            EXPECT_EQ(wall->getBottomFire()->getNumberOfRunningActions(), 0u);
            scene->removeChild(wall);
        }
    }
}

TEST_F(WallTest, CoinOddsFollowTheRateAndTheSlotWeights) {
    // Rates of 0 or less give no coin. Above that the table follows (floor(10 * rate) + 1) / 11: a
    // rate of 0.5 gives 6 / 11 and a rate of 1 gives 11 / 11, a certain coin.
    const struct {
        float rate;
        double chance;
    } cases[] = {{0.0f, 0.0},      {-1.0f, 0.0},       {0.05f, 1.0 / 11},
                 {0.5f, 6.0 / 11}, {0.99f, 10.0 / 11}, {1.0f, 1.0}};
    constexpr int kDraws = 4000;
    for (const auto& c : cases) {
        // Seeded again for each rate, so that a case draws the same numbers whichever cases ran
        // before it.
        engine::Random::seed(1234);
        Wall* wall = addWall(0.3f, 0.25f, 0.0f, 1);
        int coins = 0;
        std::array<int, 6> slots{};
        for (int i = 0; i < kDraws; ++i) {
            wall->reset(0.3f, 0.25f, c.rate, 1);
            const game::Coin* coin = wall->getCoin();
            if (coin == nullptr) continue;
            ++coins;
            const float coinH = coin->getContentSize().height;
            // The coin can travel the opening less its own height, split into five steps. Slot 0
            // would touch the upper edge and slot 5 touches the lower one.
            const float slotStep = (kH * 0.25f - coinH) / 5;
            const float below = openingTop(wall) - coinH / 2 - coin->getPositionY();
            const long slot = std::lround(below / slotStep);
            // The coin must sit on a slot, not between two of them. The range checks that follow
            // also keep the index within the array.
            ASSERT_NEAR(below, slot * slotStep, 1e-2);
            ASSERT_GE(slot, 1);
            ASSERT_LE(slot, 5);
            ++slots[static_cast<std::size_t>(slot)];
            EXPECT_EQ(wall->getChildByTag(Wall::kCoinTag), coin);
            EXPECT_EQ(coin->getZOrder(), Wall::kCoinZ);
        }
        // For a rate of 0.5 sigma is about 31.5, so some 126 coins to either side of 2182 are
        // accepted. At chance 0 or 1 sigma is 0, and only the exact count passes.
        const double sigma = std::sqrt(kDraws * c.chance * (1 - c.chance));
        EXPECT_NEAR(coins, kDraws * c.chance, 4 * sigma + 0.5) << "rate " << c.rate;
        // The spread over the slots is judged only where coins are plentiful: a rate of 0.05 gives
        // about 364 of them, a rate of 0.5 about 2182.
        if (c.chance == 0.0 || c.chance < 0.5) {
            scene->removeChild(wall);
            continue;
        }
        // Shares by slot, adding up to 1. Slot 0 is not used, slot 1 is the most frequent and slot
        // 5 has twice the share of each middle slot.
        const double expected[] = {0, 0.376, 0.125, 0.125, 0.125, 0.249};
        for (std::size_t s = 1; s < 6; ++s) {
            const double p = expected[s];
            EXPECT_NEAR(slots[s], coins * p, 4 * std::sqrt(coins * p * (1 - p))) << "slot " << s;
        }
        scene->removeChild(wall);
    }
}

TEST_F(WallTest, NoCoinsInTheOnlineModesAndAFixedHeightInTheTutorial) {
    // Pointers to members let one loop switch on each mode flag by itself and off again before the
    // next wall is made.
    bool game::AppState::*modes[] = {&game::AppState::bInPVP, &game::AppState::bInVS,
                                     &game::AppState::bInRevenge};
    for (auto mode : modes) {
        app.get()->*mode = true;
        // A rate of 1 would give a coin for certain, so its absence can only come from the mode.
        Wall* wall = addWall(0.3f, 0.25f, 1.0f, 1);
        EXPECT_EQ(wall->getCoin(), nullptr);
        EXPECT_EQ(wall->getChildByTag(Wall::kCoinTag), nullptr);
        app.get()->*mode = false;
        scene->removeChild(wall);
    }
    app->bInHelp = true;
    Wall* wall = addWall(0.3f, 0.25f, 1.0f, 1);
    ASSERT_NE(wall->getCoin(), nullptr);
    // 0.6 of the screen height is 1152, which lies inside this opening between 864 and 1344; no
    // slot is drawn in the tutorial.
    EXPECT_EQ(wall->getCoin()->getPosition(), engine::Point(wall->getTopFire()->getPositionX(), kH * 0.6f));
}

TEST_F(WallTest, CoinIsTakenWhenTheProbeReachesAndOverlapsIt) {
    Wall* wall = addWall(0.3f, 0.25f, 1.0f, 1);
    ASSERT_NE(wall->getCoin(), nullptr);
    // The wall's space starts at the lower left of the wall's content, at the bottom of the screen.
    const engine::Point origin{kW / 2 - wall->getContentSize().width / 2, 0.0f};
    // The reach, just over the coin's enlarged half height.
    const float r = wall->getCoin()->getContentSize().height * 0.55f + 0.01f;
    // dx is how far the probe is to the right of the coin's centre, and the two dy values are its
    // upper and lower end. The first two rows put the limit for dx between r - 1.02 and r. After
    // that a coin counts as taken if the span between the ends overlaps the band from -r to r,
    // even when both ends lie outside it.
    const struct {
        float dx, upperDy, lowerDy;
        bool taken;
        const char* what;
    } cases[] = {
        {r - 1.02f, 10, -10, false, "probe not yet past the coin"},
        {r, 10, -10, true, "within the band"},
        {r + 50, r + 5, r - 5, true, "spans the top line"},
        {r + 50, -r + 5, -r - 5, true, "spans the bottom line"},
        {r + 50, 3 * r, r + 1, false, "above the coin"},
        {r + 50, -r - 1, -3 * r, false, "below the coin"},
        {r + 50, 2 * r, -2 * r, true, "spans the whole coin"},
    };
    for (const auto& c : cases) {
        // Gives the wall a new coin, since the one from the case before may be taken. Its slot can
        // differ, so the position is read again below.
        wall->resetCoin();
        ASSERT_NE(wall->getCoin(), nullptr);
        const engine::Point coin = origin + wall->getCoin()->getPosition();
        auto& coinPosts = countPosts(game::notify::kUpdateCoin);
        audio->effects.clear();
        wall->checkGetCoin(coin + engine::Point{c.dx, c.upperDy}, coin + engine::Point{c.dx, c.lowerDy});
        // A taken coin stays attached to the wall; it is only disabled and hidden, so it can still
        // be asked for its state.
        EXPECT_EQ(!wall->getCoin()->isAble(), c.taken) << c.what;
        EXPECT_EQ(wall->getCoin()->isVisible(), !c.taken) << c.what;
        EXPECT_EQ(coinPosts.count, c.taken ? 1 : 0) << c.what;
        EXPECT_EQ(audio->effects.size(), c.taken ? 1u : 0u) << c.what;
        // Observers would otherwise pile up, one more for each case.
        engine::NotificationCenter::getInstance()->removeAllObservers(&coinPosts);
    }
}

TEST_F(WallTest, TakenCoinStaysTakenAndItsSparkleGoesAway) {
    Wall* wall = addWall(0.3f, 0.25f, 1.0f, 1);
    auto& coinPosts = countPosts(game::notify::kUpdateCoin);
    const engine::Point origin{kW / 2 - wall->getContentSize().width / 2, 0.0f};
    const engine::Point coin = origin + wall->getCoin()->getPosition();
    const engine::Point upper = coin + engine::Point{100, 10};
    const engine::Point lower = coin + engine::Point{100, -10};
    const std::size_t before = wall->getChildrenCount();
    wall->checkGetCoin(upper, lower);
    // The coin itself is not removed when it is taken, so the one additional child is the sparkle.
    ASSERT_EQ(wall->getChildrenCount(), before + 1);
    const engine::ParticleSystem* sparkle = nullptr;
    for (const engine::Node* child : wall->getChildren())
        if (const auto* particles = dynamic_cast<const engine::ParticleSystem*>(child)) sparkle = particles;
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(sparkle->getPosition(), wall->getCoin()->getPosition());
    ASSERT_EQ(audio->effects, std::vector<std::string>{"Music/snd_getbiao.mp3"});
    wall->checkGetCoin(upper, lower);
    EXPECT_EQ(coinPosts.count, 1) << "a coin is taken once";
    // 11 frames are 0.183 s and two more make 0.217 s, so the two checks stand on either side of
    // the 0.2 s.
    frames(11);
    EXPECT_EQ(wall->getChildrenCount(), before + 1);
    frames(2);
    EXPECT_EQ(wall->getChildrenCount(), before) << "sparkle removed after 0.2 s";
    wall->removeCoin();
    EXPECT_EQ(wall->getCoin(), nullptr);
    EXPECT_EQ(wall->getChildByTag(Wall::kCoinTag), nullptr);
    // With no coin on the wall the probe has nothing to test and the call leaves the count as it
    // is.
    wall->checkGetCoin(upper, lower);
    EXPECT_EQ(coinPosts.count, 1);
}

TEST_F(WallTest, TutorialCoinSoundsButPostsNothing) {
    app->bInHelp = true;
    Wall* wall = addWall(0.3f, 0.25f, 1.0f, 1);
    auto& coinPosts = countPosts(game::notify::kUpdateCoin);
    const engine::Point origin{kW / 2 - wall->getContentSize().width / 2, 0.0f};
    const engine::Point coin = origin + wall->getCoin()->getPosition();
    wall->checkGetCoin(coin + engine::Point{100, 10}, coin + engine::Point{100, -10});
    EXPECT_FALSE(wall->getCoin()->isAble());
    EXPECT_EQ(audio->effects, std::vector<std::string>{"Music/snd_getbiao.mp3"});
    // The tutorial coin is taken and heard like any other, but it must not count towards the
    // player's coins.
    EXPECT_EQ(coinPosts.count, 0);
}

// After a new round's theme change the halves of every wall type, moving or not, keep to the wall's centre
// line (their hit boxes are their children), and so does its coin.
TEST_F(WallTest, HalvesStayCentredOnTheirWallAfterAThemeChange) {
    for (int type : {1, 2, 3}) {
        for (int from : {1, 2, 3, 4}) {
            for (int to : {1, 2, 3, 4}) {
                SCOPED_TRACE("type " + std::to_string(type) + " theme " + std::to_string(from) + " to " +
                             std::to_string(to));
                app->iThemeIndex = from;
                Wall* wall = addWall(0.3f, 0.3f, 0.0f, type);
                app->iThemeIndex = to;
                // The new theme may have a different body width, so the reset has to adapt the
                // wall's content size as well as the halves. A rate of 10 lies above the 1 that
                // already makes the coin certain.
                wall->reset(0.3f, 0.3f, 10.0f, type);
                // Half a second gives the moving types time to run, so an action still aimed at
                // the old centre line would pull the halves aside.
                frames(30);
                const float centre = wall->convertToWorldSpace({wall->getContentSize().width / 2, 0}).x;
                EXPECT_NEAR(wall->getPositionX(), centre, 1e-3) << "the wall is as wide as its halves";
                for (const Fire* half : {wall->getTopFire(), wall->getBottomFire()}) {
                    EXPECT_NEAR(wall->convertToWorldSpace(half->getPosition()).x, centre, 1e-3);
                }
                const engine::Node* coin = wall->getChildByTag(Wall::kCoinTag);
                ASSERT_NE(coin, nullptr);
                EXPECT_NEAR(wall->convertToWorldSpace(coin->getPosition()).x, centre, 1e-3);
                wall->removeFromParent();
            }
        }
    }
}

TEST_F(WallTest, ReuseTakesTheQueuedRowAndKeepsTheHalves) {
    app->iThemeIndex = 1;
    Wall* wall = addWall(0.3f, 0.25f, 0.0f, 1);
    Fire* top = wall->getTopFire();
    app->iThemeIndex = 3;
    queueRows(1, 0.5f, 0.2f, 3, 0.0f);
    // Takes row 0 of the queue: hole top 0.5 and size 0.2 put the opening between 960 and 576.
    wall->reuse();
    EXPECT_EQ(wall->getTopFire(), top);
    // The slot is the theme minus 1. The app already says theme 3, yet the half keeps slot 0 until
    // the next reset.
    EXPECT_EQ(top->getThemeSlot(), 0) << "recycling keeps the theme";
    EXPECT_EQ(wall->getWallType(), 3);
    EXPECT_NEAR(openingTop(wall), 0.5f * kH, 1e-3);
    EXPECT_NEAR(openingBottom(wall), 0.3f * kH, 1e-3);
    // Type 3 moves, so the half now runs its one repeating movement; a second action would mean
    // that an old one had been left behind.
    EXPECT_EQ(top->getNumberOfRunningActions(), 1u);

    wall->reset(0.2f, 0.3f, 0.0f, 1);
    EXPECT_EQ(top->getThemeSlot(), 2) << "a new round takes the new theme";
    // The new type is still, so the movement from the row before has to be stopped, or it would
    // carry the half away from its new place.
    EXPECT_EQ(top->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(top->getRotation(), 180.0f);
    EXPECT_NEAR(openingTop(wall), 0.8f * kH, 1e-3);

    wall->reset(0.2f, 0.3f, 0.0f, 2);
    // Type 2 has just started to slide, so the position would change within the 10 frames if the
    // action were still running.
    wall->endGame();
    const engine::Point frozen = top->getPosition();
    frames(10);
    EXPECT_EQ(top->getPosition(), frozen);
}

} // namespace

/*
 * Runs world races in the game scene frame by frame and checks the 30-second clock, how a race
 * ends and which course its walls come from. The fixture marks the app as already matched,
 * startRace presses play and steps the director until the round runs, and each test then moves
 * time on with tapped frames or with bare steps in which the hero falls. Waits are counted in
 * frames, 60 to a second, and each waiting loop has a limit, so a round that never arrives ends in
 * a failed check instead of a hang.
 */
#include "game/online/RaceClock.h"

#include "engine/scene/LabelBMFont.h"
#include "game/online/OnlineConfig.h"
#include "tests/game/play/GameSceneFixture.h"
#include "tests/support/LoopbackStub.h"

namespace scenetest {
namespace {

using game::GameScene;
using game::RaceClock;

class RaceClockTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        game::UserDefault::saveBoolCf(game::SettingsKeys::TAG_NEED_HELP, false);
        // These flags must stand before a test posts the play button, since startRace itself sets
        // none of them.
        app->bInVS = true;
        app->bVSMatched = true;
        app->iWorldRaceType.store(1);
        app->strEnemyName = "rival";
    }
    // From the menu through the intro and its countdown to the round's first frame.
    void startRace() {
        post("tag_pvp_play");
        // Stops at the first running frame, so the caller sees the clock before it has ticked; 480
        // frames is the limit.
        for (int i = 0; i < 60 * 8 && !scene->isRoundRunning(); ++i)
            director->step(kFrame);
        ASSERT_TRUE(scene->isRoundRunning());
    }
    engine::LabelBMFont* clock() const { return scene->getRaceTimeLabel(); }
    bool red() const {
        const engine::Color3B& c = clock()->getColor();
        return c.r == 255 && c.g == 0 && c.b == 0;
    }
    // Plays (the automatic player's taps) until the clock shows text, the round ends, or a minute passes.
    void playUntilClock(const std::string& shown) {
        // The loop also ends quietly when the round ends or after 3600 frames, so a caller that
        // depends on the text checks it afterwards.
        for (int i = 0; i < 60 * 60 && scene->isRoundRunning() && text(clock()) != shown; ++i)
            playFrame();
    }
};

TEST_F(RaceClockTest, ThirtySecondsRedFromFiveAndTheHeroDiesAtZero) {
    startRace();
    EXPECT_TRUE(logged("=====race start==="));
    EXPECT_EQ(text(clock()), "00:30");
    EXPECT_TRUE(clock()->isVisible());
    EXPECT_FALSE(red());
    EXPECT_TRUE(scene->getChildByTag(GameScene::kScorePanelTag)->isVisible());
    EXPECT_FALSE(scene->getChildByTag(GameScene::kCoinPanelTag)->isVisible());
    // 00:06 is the 24th tick (30 - 6), the last one before the colour changes, so both sides of
    // the border are tested.
    playUntilClock("00:06");
    ASSERT_EQ(text(clock()), "00:06") << "the automatic player keeps the hero alive";
    EXPECT_FALSE(red());
    playUntilClock("00:05");
    EXPECT_TRUE(red()) << "red from the 25th tick";
    EXPECT_GT(clock()->getNumberOfRunningActions(), 0u) << "pulsing";
    playUntilClock("00:00");
    ASSERT_EQ(text(clock()), "00:00");
    EXPECT_TRUE(app->bVSTimeOut);
    EXPECT_FALSE(scene->isRoundRunning());
    // The pulse has to be gone once time is up, not only the countdown.
    EXPECT_EQ(clock()->getNumberOfRunningActions(), 0u);
    // 50 frames fall short of a second and the 20 after them make 70, so the round end is pinned
    // between the two checks.
    frames(50);
    EXPECT_EQ(app->iRoundEnd, 0) << "the game over follows a second later";
    frames(20);
    EXPECT_EQ(app->iRoundEnd, 1);
    frames(60 * 3);
    EXPECT_NE(scene->getChildByTag(GameScene::kResultLayerTag), nullptr);
}

// At the top of its pulse the red clock is at full size, and all of it is still in the window.
TEST_F(RaceClockTest, ThePulsingClockStaysInsideTheWindow) {
    startRace();
    const float rest = clock()->getScale();
    // The scale is set by hand to the top of the pulse, which saves playing to the last five
    // seconds, and is put back once the box is taken.
    clock()->setScale(RaceClock::kPulseScale);
    const engine::Rect box = clock()->boundingBox();
    clock()->setScale(rest);
    const engine::Size win = director->getWinSize();
    EXPECT_GE(box.getMinX(), 0.0f);
    EXPECT_LE(box.getMaxX(), win.width);
    const engine::Rect panel = scene->getChildByTag(GameScene::kScorePanelTag)->boundingBox();
    EXPECT_GT(box.getMinX(), panel.getMaxX()) << "right of the score panel";
}

// Each race takes its first three walls from the course it starts on, then moves on to the next course.
TEST_F(RaceClockTest, TwoRacesUseCoursesOneAndTwoAfterTheirFirstThreeWalls) {
    const game::CourseData& course = scene->getCourseData();
    ASSERT_GE(course.vecVsIndexs.size(), 3u);
    // Position counts walls from 0, so 0 to 2 are the three queued at the start and 3 is the
    // fourth.
    auto rowOf = [&](int c, int position) { return course.nextRace(c, position); };
    // The courses differ where the test looks, or it could not tell them apart.
    auto differ = [&](int a, int b) { return rowOf(a, 3) != rowOf(b, 3); };
    ASSERT_TRUE(differ(0, 1) && differ(1, 2));
    // The three walls queued at the start, then the next one queued while the hero flies.
    auto expectRows = [&](int first, int then) {
        // A reference, not a copy: after the loop below, rows.back() has to be the wall that was
        // queued during play.
        const auto& rows = app->arrWallInfos;
        ASSERT_EQ(rows.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(rows[static_cast<std::size_t>(i)], rowOf(first, i)) << "wall " << i;
        // The cursor stands at 3 after the opening walls and moves to 4 when the fourth is taken,
        // which ends the loop.
        for (int i = 0; i < 60 * 20 && app->iCourseCursor == 3 && scene->isRoundRunning(); ++i)
            playFrame();
        ASSERT_EQ(app->iCourseCursor, 4);
        EXPECT_EQ(rows.back(), rowOf(then, 3)) << "wall 3";
    };

    EXPECT_EQ(scene->getVsCourse(), 0);
    startRace();
    // The course has already moved on to 1, yet the three queued walls still come from course 0.
    EXPECT_EQ(scene->getVsCourse(), 1);
    expectRows(0, 1);

    ASSERT_TRUE(playUntilDeath());
    for (int i = 0; i < 60 * 5 && !scene->getChildByTag(GameScene::kResultLayerTag); ++i)
        director->step(kFrame);
    ASSERT_NE(scene->getChildByTag(GameScene::kResultLayerTag), nullptr);
    // Set again for the second race, as SetUp did for the first, before the replay button is
    // posted.
    app->bVSMatched = true;
    post("tag_pvp_replay");
    for (int i = 0; i < 60 * 8 && !scene->isRoundRunning(); ++i)
        director->step(kFrame);
    ASSERT_TRUE(scene->isRoundRunning());
    EXPECT_EQ(scene->getVsCourse(), 2);
    // The second race opens with course 1, where the first one left off, and takes its fourth wall
    // from course 2.
    expectRows(1, 2);
}

TEST_F(RaceClockTest, ADeathWithTimeLeftClearsTheTimeOutAndStopsTheClock) {
    // Set to true beforehand, so the false checked below must come from the race itself.
    app->bVSTimeOut = true;
    startRace();
    frames(60 * 3); // no taps: the hero falls
    // 3 seconds and at most 20 more make 23, less than the race's 30, so the clock cannot run out
    // first.
    for (int i = 0; i < 60 * 20 && scene->isRoundRunning(); ++i)
        director->step(kFrame);
    ASSERT_FALSE(scene->isRoundRunning());
    const std::string shown = text(clock());
    EXPECT_NE(shown, "00:00");
    EXPECT_FALSE(app->bVSTimeOut);
    frames(120);
    EXPECT_EQ(text(clock()), shown) << "the clock stopped";
}

TEST_F(RaceClockTest, TheBackKeyForfeitsTheRaceAndGoesHome) {
    testsupport::LoopbackStub server;
    // Both base addresses point at the stub, so the forfeit report can be read back from its
    // targets.
    game::OnlineConfig::set(server.base(), server.base());
    startRace();
    frames(60);
    scene->keyBackClicked();
    // Frames go on while the requests settle.
    testsupport::LoopbackStub::settle([this] { director->step(kFrame); });
    std::vector<std::string> reports;
    for (const std::string& target : server.targets())
        if (target.rfind("/quillnest/worldrace/setpkinfo.php?", 0) == 0) reports.push_back(target);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("&score=0&"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("&isWin=0"), std::string::npos) << reports[0];
    EXPECT_TRUE(logged("----====inGame==1"));
    EXPECT_NE(scene->getChildByTag(GameScene::kMainLayerTag), nullptr);
    const std::string shown = text(clock());
    frames(120);
    EXPECT_EQ(text(clock()), shown) << "the clock stopped";
}

} // namespace
} // namespace scenetest

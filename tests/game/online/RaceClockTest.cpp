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
        app->bInVS = true;
        app->bVSMatched = true;
        app->iWorldRaceType.store(1);
        app->strEnemyName = "rival";
    }
    // From the menu through the intro and its countdown to the round's first frame.
    void startRace() {
        post("tag_pvp_play");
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
    EXPECT_EQ(clock()->getNumberOfRunningActions(), 0u);
    frames(50);
    EXPECT_EQ(app->iRoundEnd, 0) << "the game over follows a second later";
    frames(20);
    EXPECT_EQ(app->iRoundEnd, 1);
    frames(60 * 3);
    EXPECT_NE(scene->getChildByTag(GameScene::kResultLayerTag), nullptr);
}

TEST_F(RaceClockTest, ADeathWithTimeLeftClearsTheTimeOutAndStopsTheClock) {
    app->bVSTimeOut = true;
    startRace();
    frames(60 * 3); // no taps: the hero falls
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
    game::OnlineConfig::set(server.base(), server.base());
    startRace();
    frames(60);
    scene->keyBackClicked();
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

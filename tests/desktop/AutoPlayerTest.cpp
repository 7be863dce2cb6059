#include "desktop/AutoPlayer.h"

#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/progress/EvaluateLayer.h"
#include "game/progress/ResultLayer.h"
#include "tests/game/play/GameSceneFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using AutoPlayerTest = scenetest::GameSceneTest;

// A long run meets the rating prompt; the player must get past it, or a soak sees one screen for ever.
TEST_F(AutoPlayerTest, PutsOffTheRatingPromptAndPlaysOn) {
    game::UserDefault::saveIntCf(game::SettingsKeys::USER_COUNT_FOR_ENTER_GAME,
                                 game::EvaluateLayer::kScreensBetweenPrompts - 1);
    startNormalRound();
    waitForRound();
    ASSERT_TRUE(scene->isRoundRunning());
    ASSERT_TRUE(playUntilDeath());
    bool prompted = false;
    for (int frame = 0; frame < 60 * 30 && !scene->isRoundRunning(); ++frame) {
        playFrame();
        engine::Node* result = scene->getChildByTag(game::GameScene::kResultLayerTag);
        prompted = prompted || (result && result->getChildByTag(game::EvaluateLayer::kPromptTag));
    }
    EXPECT_TRUE(prompted) << "the round did not earn the prompt: score "
                          << game::Hero::getInstance()->getCount();
    EXPECT_TRUE(scene->isRoundRunning()) << "the player is still on the result screen";
    EXPECT_EQ(hostCount("doReactive 1300"), 0) << "the player chose to rate";
}

// The result screen comes up two seconds after the death picture; its own picture must still wait for
// the screen's entrance (the versus panels slide in, the experience ticks), not for the death picture.
TEST_F(AutoPlayerTest, EachPictureWaitsFromWhenItsScreenCameUp) {
    startNormalRound();
    waitForRound();
    ASSERT_TRUE(scene->isRoundRunning());
    std::vector<std::string> shots;
    int resultUp = -1;
    int resultShot = -1;
    bool finished = false;
    for (int frame = 0; frame < 60 * 600 && !finished; ++frame) {
        playFrame();
        if (resultUp < 0 && scene->getChildByTag(game::GameScene::kResultLayerTag)) resultUp = frame;
        const std::string shot = player.shotAfterFrame(finished);
        if (shot.empty()) continue;
        shots.push_back(shot);
        if (shot == "result") resultShot = frame;
    }
    ASSERT_TRUE(finished) << "no result picture";
    EXPECT_EQ(shots, (std::vector<std::string>{"round", "death", "result"}));
    ASSERT_GE(resultUp, 0);
    EXPECT_EQ(resultShot - resultUp + 1, desktop::AutoPlayer::kResultShotFrames);
}

} // namespace

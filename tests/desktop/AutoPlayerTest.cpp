#include "desktop/AutoPlayer.h"

#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/progress/EvaluateLayer.h"
#include "game/progress/ResultLayer.h"
#include "tests/game/play/GameSceneFixture.h"

#include <gtest/gtest.h>

namespace {

using AutoPlayerTest = scenetest::GameSceneTest;

// A long run meets the rating prompt; the player must get past it, or a soak sees one screen for ever.
TEST_F(AutoPlayerTest, PutsOffTheRatingPromptAndPlaysOn) {
    game::UserDefault::saveIntCf(game::SettingsKeys::USER_COUNT_FOR_ENTER_GAME,
                                 game::EvaluateLayer::kScreensBetweenPrompts - 1);
    startNormalRound();
    waitForRound();
    ASSERT_TRUE(scene->isRoundRunning());
    playUntilDeath();
    bool prompted = false;
    for (int frame = 0; frame < 60 * 30 && !scene->isRoundRunning(); ++frame) {
        playFrame();
        engine::Node* result = scene->getChildByTag(game::GameScene::kResultLayerTag);
        prompted = prompted || (result && result->getChildByTag(game::EvaluateLayer::kPromptTag));
    }
    EXPECT_TRUE(prompted) << "the round did not earn the prompt: score " << game::Hero::getInstance()->getCount();
    EXPECT_TRUE(scene->isRoundRunning()) << "the player is still on the result screen";
    EXPECT_EQ(hostCount("doReactive 1300"), 0) << "the player chose to rate";
}

} // namespace

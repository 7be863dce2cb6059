/*
 * Plays a fixed timeline from two one-shot timers set in init: the task screen is replaced by the
 * banners, and the rating prompt follows. The task data is not held here but in the current app
 * state, which must exist before the first timer fires.
 */
#include "ProgressScreensScene.h"

#include "engine/scene/LayerColor.h"
#include "game/app/AppState.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/progress/EvaluateLayer.h"
#include "game/progress/TaskChain.h"
#include "game/progress/TasksLayer.h"
#include "game/progress/TasksTipsLayer.h"

namespace progressscreens {

namespace {
constexpr int kTasksTag = 1;
constexpr int kResultTag = 2;
// As many coins as the shown task asks for, so this one round is enough by itself.
constexpr int kRoundCoins = 5;
constexpr int kRoundScore = 12;
} // namespace

ProgressScreensScene* ProgressScreensScene::create() {
    auto* scene = new ProgressScreensScene();
    return finishCreate(scene, scene->init());
}

bool ProgressScreensScene::init() {
    if (!Scene::init()) return false;
    addChild(engine::LayerColor::create({70, 130, 180, 255}));
    addChild(game::TasksLayer::create(), 0, kTasksTag);
    scheduleOnce(&ProgressScreensScene::showBanners, kCompletionAt);
    scheduleOnce(&ProgressScreensScene::showPrompt, kPromptAt);
    return true;
}

void ProgressScreensScene::showBanners(float) {
    removeChildByTag(kTasksTag);
    game::AppState* state = game::AppState::current();
    // A round that collects the task's coins, with the banners switched on.
    game::UserDefault::saveBoolCf(game::SettingsKeys::KEY_SHOW_TASKTIPS, true);
    for (int coin = 0; coin < kRoundCoins; ++coin)
        game::TaskChain::countCoin(*state);
    // Comes last, because the check needs the coins already counted and the banner setting already
    // saved.
    game::TaskChain::checkTasks(this, *state, kRoundScore);
}

void ProgressScreensScene::showPrompt(float) {
    // Black at 153 of 255, which is 60 percent opaque, so the scene's colour shows through. The
    // prompt is added to this layer, not to the scene.
    engine::LayerColor* result = engine::LayerColor::create({0, 0, 0, 153});
    addChild(result, 0, kResultTag);
    result->addChild(game::EvaluateLayer::create(), game::EvaluateLayer::kPromptZOrder,
                     game::EvaluateLayer::kPromptTag);
}

} // namespace progressscreens

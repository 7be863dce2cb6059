/*
 * Fixes the design resolution and the current task before the scene is created, so the screens
 * find both ready.
 */
#include "ProgressScreensApplication.h"

#include "ProgressScreensScene.h"
#include "engine/runtime/Director.h"
#include "game/app/TaskTable.h"
#include "game/progress/TaskChain.h"

namespace progressscreens {

namespace {
constexpr int kShownTask = 24; // 5 coins in one round
constexpr int kShownCount = 3;
} // namespace

bool ProgressScreensApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    director->setDesignResolutionSize({1080.0f, 1920.0f}, engine::ResolutionPolicy::ShowAll);
    iTaskIndex = kShownTask;
    game::TaskTable::loadTask(*this);
    // Set after loadTask(), so the shown count of 3 stands whatever the load writes into the
    // state.
    iTaskCurCount = kShownCount;
    director->runWithScene(ProgressScreensScene::create());
    return true;
}

} // namespace progressscreens

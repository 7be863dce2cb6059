/*
 * Fixes a portrait design size of 1080 by 1920 before the scene is created, because
 * LanguageScene::init lays itself out from the window size.
 */
#include "LanguageApplication.h"

#include "LanguageScene.h"
#include "engine/runtime/Director.h"

namespace languages {

bool LanguageApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    director->setDesignResolutionSize({1080.0f, 1920.0f}, engine::ResolutionPolicy::ShowAll);
    director->runWithScene(LanguageScene::create());
    return true;
}

} // namespace languages

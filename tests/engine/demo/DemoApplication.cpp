/*
 * Sets the Director to 60 frames a second and a 1080 x 1920 design resolution before running
 * DemoScene, and stops the animation while the application is in the background.
 */
#include "DemoApplication.h"

#include "DemoScene.h"
#include "engine/runtime/Director.h"

namespace demo {

bool DemoApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    director->setAnimationInterval(1.0 / 60.0);
    director->setDesignResolutionSize({1080.0f, 1920.0f}, engine::ResolutionPolicy::ShowAll);
    director->runWithScene(DemoScene::create());
    return true;
}

void DemoApplication::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
}

void DemoApplication::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
}

} // namespace demo

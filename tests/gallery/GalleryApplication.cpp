/*
 * Starts the widget gallery on the shared Director and stops its animation while the application
 * is in the background. The frame interval and design size are set before GalleryScene is created,
 * so they already apply then.
 */
#include "GalleryApplication.h"

#include "GalleryScene.h"
#include "engine/runtime/Director.h"

namespace gallery {

bool GalleryApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    director->setAnimationInterval(1.0 / 60.0);
    director->setDesignResolutionSize({1080.0f, 1920.0f}, engine::ResolutionPolicy::ShowAll);
    director->runWithScene(GalleryScene::create());
    return true;
}

void GalleryApplication::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
}

void GalleryApplication::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
}

} // namespace gallery

/*
 * Runs the director at 60 steps a second in the viewer's design space, with one scene that holds
 * the view. The view is built before the scene, so a file that cannot be shown ends the launch
 * with nothing running.
 */
#include "desktop/AssetViewerApplication.h"

#include "desktop/AssetViewer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

namespace desktop {

AssetViewerApplication::AssetViewerApplication(std::string file, std::optional<long> holdFrame,
                                               std::string& error)
    : file_(std::move(file)), holdFrame_(holdFrame), error_(error) {}

bool AssetViewerApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    setAnimationInterval(1.0 / 60.0);
    director->setDesignResolutionSize({AssetViewer::kDesignWidth, AssetViewer::kDesignHeight},
                                      engine::ResolutionPolicy::ShowAll);
    AssetViewer* viewer = AssetViewer::create(file_, holdFrame_, error_);
    // The reason is already in error_, which refers to the caller's string, so false is enough
    // here.
    if (!viewer) return false;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(viewer);
    director->runWithScene(scene);
    return true;
}

void AssetViewerApplication::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
}

void AssetViewerApplication::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
}

} // namespace desktop

#pragma once

#include "engine/runtime/Application.h"

namespace gallery {

// Runs the widget gallery at the game's design resolution.
class GalleryApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

} // namespace gallery

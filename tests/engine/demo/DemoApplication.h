#pragma once

#include "engine/runtime/Application.h"

namespace demo {

// Runs the demo scene at the game's design resolution.
class DemoApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

} // namespace demo

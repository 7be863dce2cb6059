#pragma once

#include "engine/runtime/Application.h"
#include "game/app/AppState.h"

namespace progressscreens {

// Runs the progress screens' scene at the game's design resolution, with an app state of its own whose
// current task is task 24 of the chain, 3 of its 5 coins collected.
class ProgressScreensApplication : public engine::Application, public game::AppState {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

} // namespace progressscreens

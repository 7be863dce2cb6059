#pragma once

#include "engine/runtime/Application.h"

namespace languages {

// Shows the language scene at the game's design resolution.
class LanguageApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

} // namespace languages

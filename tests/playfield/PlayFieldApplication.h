#pragma once

#include "game/app/GameApplication.h"

namespace playfield {

// The game's application object running the play-field scene instead of the logo scene: design
// resolution, a sound manager with music and effects on, then the field.
class PlayFieldApplication : public game::GameApplication {
public:
    using GameApplication::GameApplication;
    bool applicationDidFinishLaunching() override;
};

} // namespace playfield

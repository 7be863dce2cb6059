#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}

namespace game {

// The logo scene: one white frame while the stored settings are prepared, then the game scene.
// Its layer holds a textureless white sprite over the whole window; on entering the stage it runs the
// application's initSys and asks for the next scene after a zero-length delay.
class WelcomScene : public engine::Layer {
public:
    // A scene holding one WelcomScene layer; autoreleased.
    static engine::Scene* scene();
    static WelcomScene* create();

    bool init() override;
    void onEnter() override;

private:
    void goNext();
};

} // namespace game

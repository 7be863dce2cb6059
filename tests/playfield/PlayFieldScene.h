#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}

namespace game {
class GameBgLayer;
}

namespace playfield {

// The play field on its own, as a round shows it before the first touch: background, walls with their
// openings and coins, springs, and the hero standing on the current spring. It follows the app state: a
// change of iThemeIndex or bInHelp (the driver's `set`) rebuilds the field in that theme or in the
// tutorial look. A tap outside the tutorial's button scrolls to the next wall. Sheets and armatures are
// loaded while the layer lives, as the game scene does.
class PlayFieldScene : public engine::Layer {
public:
    static engine::Scene* scene();
    static PlayFieldScene* create();
    ~PlayFieldScene() override;
    bool init() override;
    void update(float dt) override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;

protected:
    PlayFieldScene() = default;

private:
    void queueRows();
    void placeStart();
    void apply();

    game::GameBgLayer* pBgLayer = nullptr; // child
    int iShownTheme = 0;
    bool bShownHelp = false;
    int iNextRow = 0;
};

} // namespace playfield

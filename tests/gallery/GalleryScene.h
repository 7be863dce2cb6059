#pragma once

#include "engine/scene/EditBox.h"
#include "engine/scene/Scene.h"

namespace engine {
class LabelBMFont;
class ParticleSystem;
class ProgressTimer;
class RenderTexture;
} // namespace engine

namespace gallery {

// Every engine widget on one screen, built from the game's own assets: bitmap-font and system-font
// labels, a menu, a scroll view of cards, an edit box, a progress bar, a particle effect, an armature and
// a render texture showing a snapshot of part of the screen. The status label echoes what the widgets
// report (menu presses, typed text, the return key), so a driver script can see them work.
class GalleryScene : public engine::Scene, public engine::EditBoxDelegate {
public:
    static GalleryScene* create();
    bool init() override;
    ~GalleryScene() override;
    void update(float dt) override;

    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::EditBox* box) override;

private:
    GalleryScene() = default;
    void setStatus(const std::string& text);

    engine::LabelBMFont* status_ = nullptr;
    engine::ProgressTimer* progress_ = nullptr;
    engine::ParticleSystem* sparks_ = nullptr;
    engine::RenderTexture* snapshot_ = nullptr;
    float elapsed_ = 0.0f;
    bool snapped_ = false;
    int presses_ = 0;
};

} // namespace gallery

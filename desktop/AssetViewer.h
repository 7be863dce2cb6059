#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Armature.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"

#include <optional>
#include <string>
#include <vector>

namespace desktop {

// Shows one art file as the engine draws it, read through the engine's own readers, so that art made in
// the usual tools can be checked before it goes into the game. What it shows follows the file's content,
// not its name:
//  - a sprite-sheet property list: every frame in name order, in rows from the top left, each at its
//    untrimmed size over a lighter cell (so trims and offsets show) with its name below it;
//  - a ".fnt" bitmap font (text format): every glyph in code-point order, then, one line height lower,
//    "0123456789" and, when the font has the letters, a line of them;
//  - a particle property list: the effect emitting at the centre of the screen;
//  - a skeletal animation (".ExportJson"): each of its armatures playing its first movement, each
//    centred in its cell of a grid with its name and movement below;
//  - a picture (PNG, JPEG, or a PVR page, plain or ".ccz"): the picture, centred.
// A caption at the top names the file and what it holds. One texture pixel is one design point; content
// larger than the screen is scaled down to fit, never up. Sibling files (pages, textures, sheets) are
// found beside the file.
//
// With a hold frame N the particle effect and the armatures advance N frames and then stand still;
// without one they run on (a finished effect or movement starts again, and an endless effect whose
// particles all live shorter than a second, a burst, starts again every second so that it shows as a
// burst). The back key ends the director.
class AssetViewer : public engine::Layer {
public:
    static constexpr float kDesignWidth = 1080.0f;
    static constexpr float kDesignHeight = 1920.0f;

    // file: any path, a relative one taken from the current directory. nullptr, with error set to
    // "cannot view <file>: <reason>", when the file is missing, unreadable, of none of the kinds above, or
    // its siblings cannot be loaded.
    static AssetViewer* create(const std::string& file, std::optional<long> holdFrame, std::string& error);
    ~AssetViewer() override;

    void onEnter() override;
    void update(float dt) override;
    void keyBackClicked() override;

protected:
    AssetViewer() = default;

private:
    // Each fills the view from path_ or answers the reason it cannot.
    std::string load(const std::string& bytes);
    std::string showSheet();
    std::string showFont();
    std::string showParticles();
    std::string showArmatures(const std::string& bytes);
    std::string showPicture();
    void addCaption(const std::string& text);

    std::string path_; // absolute
    std::optional<long> holdFrame_;
    long framesRun_ = 0;
    bool burst_ = false;
    float sinceRestart_ = 0.0f;
    std::string loadedSheet_;    // unloaded again with the viewer
    std::string loadedArmature_; // likewise
    engine::RefPtr<engine::ParticleSystem> particles_;
    std::vector<engine::RefPtr<engine::Armature>> armatures_;
};

} // namespace desktop

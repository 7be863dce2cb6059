#pragma once

#include "engine/base/Color3B.h"
#include "engine/scene/Menu.h"

#include <string>

namespace engine {
class LabelBMFont;
class Sprite;
struct Size;
} // namespace engine

namespace game {

class AppState;
class SoundManager;

// The pieces every menu and result screen is built from, so a missing asset never leaves a screen
// holding a null node. Main thread only; what they return is autoreleased.
class ScreenParts {
public:
    // The picture, or (logged by the engine) an empty sprite of size zero when it cannot be loaded.
    static engine::Sprite* picture(const std::string& file);
    // The text of a localisation key (never empty for a non-empty key).
    static std::string text(const char* key);
    // A label in one of the game's bitmap fonts ("font_2.fnt": the file name without its folder).
    static engine::LabelBMFont* label(const std::string& text, const char* font);
    // The largest scale at which a node of this content size stays within width x height (a size of
    // zero fits at any scale); callers take the smaller of it and the scale they want, so a text is shrunk
    // to its room but never enlarged past it.
    static float fitScale(const engine::Size& content, float width, float height);
    // The app's sound manager; null before it exists (tests without an application).
    static SoundManager* sound();
    // Through sound(); nothing without it.
    static void playEffect(const std::string& file);
    // The app state every screen and its requests read and write; they exist only while the application
    // does.
    static AppState& state();

    // A modal screen claims and swallows every touch at this priority; its menu, one below, is served
    // first.
    static constexpr int kModalTouchPriority = engine::Menu::kDefaultTouchPriority;
    static constexpr int kMenuTouchPriority = kModalTouchPriority - 1;

    // A text made once: each click passes it as it is.
    static inline const std::string kClickSound = "Music/snd_btnclick.mp3";
    // The tint that makes the fonts' pale fills readable on the cream panels.
    static constexpr engine::Color3B kPanelInk{110, 70, 35};
};

} // namespace game

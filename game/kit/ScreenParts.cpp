/*
 * Hands the screens ready-made pictures, texts, labels and sounds, with a fallback where a picture
 * or the sound manager is missing, and a debug check where the app state is.
 */
#include "game/kit/ScreenParts.h"

#include "engine/data/Value.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Sprite.h"
#include "game/app/CommFunc.h"
#include "game/app/GameApplication.h"
#include "game/resources/SoundManager.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace game {

engine::Sprite* ScreenParts::picture(const std::string& file) {
    if (engine::Sprite* sprite = engine::Sprite::create(file)) return sprite;
    return engine::Sprite::create();
}

std::string ScreenParts::text(const char* key) {
    return CommFunc::getLocalizable(key)->text();
}

// Starts at the largest float and lowers it once per side, so a side of zero neither divides nor
// limits. Content of 200 x 50 in a room of 100 x 100 gives the smaller of 0.5 and 2, so 0.5; a
// negative room counts as zero and gives 0.
float ScreenParts::fitScale(const engine::Size& content, float width, float height) {
    float scale = std::numeric_limits<float>::max();
    if (content.width > 0.0f) scale = std::min(scale, std::max(0.0f, width) / content.width);
    if (content.height > 0.0f) scale = std::min(scale, std::max(0.0f, height) / content.height);
    return scale;
}

engine::LabelBMFont* ScreenParts::label(const std::string& text, const char* font) {
    return engine::LabelBMFont::create(text, CommFunc::getLocalizableFont(font));
}

AppState& ScreenParts::state() {
    AppState* state = AppState::current();
    assert(state && "screens need the app state");
    return *state;
}

SoundManager* ScreenParts::sound() {
    GameApplication* application = GameApplication::getInstance();
    return application != nullptr ? application->pSoundManager.get() : nullptr;
}

void ScreenParts::playEffect(const std::string& file) {
    if (SoundManager* manager = sound()) manager->playEffect(file);
}

} // namespace game

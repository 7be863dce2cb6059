/*
 * Helpers that build sprites and labels for the screens, look up localized texts and fonts by key,
 * and play sound effects.
 */
#include "game/menus/ScreenParts.h"

#include "engine/data/Value.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Sprite.h"
#include "game/app/CommFunc.h"
#include "game/app/GameApplication.h"
#include "game/resources/SoundManager.h"

namespace game {

engine::Sprite* ScreenParts::picture(const std::string& file) {
    // A picture that fails to load becomes an empty sprite, so callers can place it and add
    // children without a null check.
    if (engine::Sprite* sprite = engine::Sprite::create(file)) return sprite;
    return engine::Sprite::create();
}

std::string ScreenParts::text(const char* key) {
    return CommFunc::getLocalizable(key)->text();
}

engine::LabelBMFont* ScreenParts::label(const std::string& text, const char* font) {
    return engine::LabelBMFont::create(text, CommFunc::getLocalizableFont(font));
}

void ScreenParts::playEffect(const char* file) {
    // Silent while the application or its sound manager does not exist.
    GameApplication* application = GameApplication::getInstance();
    if (application != nullptr && application->pSoundManager) application->pSoundManager->playEffect(file);
}

} // namespace game

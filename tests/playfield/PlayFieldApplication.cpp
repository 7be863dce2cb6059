/*
 * Starts the play field with its display and sound settings made first: the sound manager is
 * stored and initialised before PlayFieldScene::scene() builds the layer, so code run from there
 * finds it in place.
 */
#include "PlayFieldApplication.h"

#include "PlayFieldScene.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "game/resources/SoundManager.h"

namespace playfield {

bool PlayFieldApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    director->setAnimationInterval(kFrameInterval);
    director->setDesignResolutionSize({kDesignWidth, kDesignHeight}, engine::ResolutionPolicy::ShowAll);
    pSoundManager = game::SoundManager::create();
    pSoundManager->initMusic(true, true);
    director->runWithScene(PlayFieldScene::scene());
    return true;
}

} // namespace playfield

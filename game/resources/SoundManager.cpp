/*
 * Passes music and effect requests to the shared audio engine, gated by two switches that start
 * off. playBgMusic records the requested file even while music is off, and setMusicEnabled reads
 * that record and the started flag to choose between pausing, resuming and a first start. Effects
 * keep no such record, so one requested while they are off is dropped.
 */
#include "game/resources/SoundManager.h"

#include "engine/audio/AudioEngine.h"

#include <cstdio>

namespace game {

namespace {
engine::AudioEngine& audio() {
    return engine::AudioEngine::getInstance();
}
} // namespace

SoundManager* SoundManager::create() {
    auto* manager = new SoundManager();
    manager->autorelease();
    return manager;
}

SoundManager::SoundManager() {
    std::puts("SoundManager!");
    std::fflush(stdout);
    loadBgMusic();
    loadEffectMusic(true);
}

SoundManager::~SoundManager() {
    std::puts("SoundManager release!");
    std::fflush(stdout);
    loadEffectMusic(false);
}

void SoundManager::loadBgMusic() {
    for (const char* file : MUSIC_FILES)
        audio().preloadBackgroundMusic(file);
}

void SoundManager::loadEffectMusic(bool load) {
    for (const char* file : EFFECT_FILES) {
        if (load) {
            audio().preloadEffect(file);
        } else {
            audio().unloadEffect(file);
        }
    }
}

void SoundManager::initMusic(bool music, bool effects) {
    bMusicEnabled = music;
    bEffectEnabled = effects;
}

void SoundManager::setEffectEnabled(bool enabled) {
    bEffectEnabled = enabled;
}

void SoundManager::setMusicEnabled(bool enabled) {
    bMusicEnabled = enabled;
    if (!enabled) {
        if (bMusicStarted) audio().pauseBackgroundMusic();
        return;
    }
    if (bMusicStarted) {
        audio().resumeBackgroundMusic();
    } else if (!pszCurMusic.empty()) {
        // A copy, because playBgMusic assigns its argument to pszCurMusic and would otherwise be
        // handed a pointer into that same string.
        std::string music = pszCurMusic;
        playBgMusic(music.c_str());
    }
}

void SoundManager::playBgMusic(const char* file) {
    // Kept first and handed on as kept: a name no longer than the last one allocates nothing.
    pszCurMusic = file;
    if (bMusicEnabled) {
        bMusicStarted = true;
        audio().playBackgroundMusic(pszCurMusic, true);
    }
}

void SoundManager::pauseBgMusic() {
    audio().pauseBackgroundMusic();
}

void SoundManager::resumeBgMusic() {
    // pauseBgMusic ignores the switch, so the check belongs here: returning to the app must not
    // restart music the player turned off.
    if (bMusicEnabled) audio().resumeBackgroundMusic();
}

void SoundManager::playEffect(const std::string& file) {
    if (bEffectEnabled) audio().playEffect(file, false);
}

} // namespace game

/*
 * Keeps the shared music and effect state and calls the backend hooks around it. Playing a path
 * first looks it up in the set of loaded paths, loads it through the backend on a miss, then
 * starts it. The stored music state can lag behind the sound, so queries also ask the backend
 * whether a started track is still sounding.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/audio/SilentAudioEngine.h"
#include "engine/base/Log.h"

#include <algorithm>

namespace engine {

namespace {
// Built on first use, so static initialisers elsewhere can already reach it.
std::unique_ptr<AudioEngine>& installed() {
    static std::unique_ptr<AudioEngine> engine;
    return engine;
}
} // namespace

AudioEngine& AudioEngine::getInstance() {
    if (!installed()) installed() = std::make_unique<SilentAudioEngine>();
    return *installed();
}

// After the swap the parameter holds the previous engine. Its state is not carried over: loaded
// paths, volumes and pauses belong to each engine. References from getInstance() to the old one
// last only as long as the caller keeps the returned pointer.
std::unique_ptr<AudioEngine> AudioEngine::setInstance(std::unique_ptr<AudioEngine> engine) {
    std::swap(installed(), engine);
    return engine;
}

bool AudioEngine::ensureMusicLoaded(const std::string& path) {
    if (music_.count(path) != 0) return true;
    if (path.empty() || !loadMusic(path)) {
        ENGINE_LOG("AudioEngine: cannot load music \"%s\"", path.c_str());
        return false;
    }
    music_.insert(path);
    return true;
}

void AudioEngine::preloadBackgroundMusic(const std::string& path) {
    ensureMusicLoaded(path);
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    // Tests the stored state, not getMusicState(), so a track that ended by itself still gets its
    // stopMusic().
    if (musicState_ != MusicState::Stopped) stopMusic();
    musicState_ = MusicState::Stopped;
    if (!ensureMusicLoaded(path)) return;
    // Set before starting, so that stopBackgroundMusic(true) can release the loaded data even when
    // the start fails.
    currentMusic_ = path;
    if (!startMusic(path, loop)) {
        ENGINE_LOG("AudioEngine: cannot play music \"%s\"", path.c_str());
        return;
    }
    musicState_ = MusicState::Playing;
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    if (musicState_ != MusicState::Stopped) stopMusic();
    musicState_ = MusicState::Stopped;
    // Releases only the path last played; other preloaded music stays loaded. The erase count
    // prevents a second release of the same path.
    if (releaseData && music_.erase(currentMusic_) != 0) releaseMusic(currentMusic_);
}

void AudioEngine::pauseBackgroundMusic() {
    // The queried state keeps a track that has already ended from being marked Paused.
    if (getMusicState() != MusicState::Playing) return;
    pauseMusic();
    musicState_ = MusicState::Paused;
}

void AudioEngine::resumeBackgroundMusic() {
    if (musicState_ != MusicState::Paused) return;
    resumeMusic();
    musicState_ = MusicState::Playing;
}

AudioEngine::MusicState AudioEngine::getMusicState() const {
    if (musicState_ == MusicState::Playing && !isMusicSounding()) return MusicState::Stopped;
    return musicState_;
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    return getMusicState() == MusicState::Playing;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    applyMusicVolume(musicVolume_);
}

bool AudioEngine::ensureEffectLoaded(const std::string& path) {
    if (effects_.count(path) != 0) return true;
    if (path.empty() || !loadEffect(path)) {
        ENGINE_LOG("AudioEngine: cannot load effect \"%s\"", path.c_str());
        return false;
    }
    effects_.insert(path);
    return true;
}

void AudioEngine::preloadEffect(const std::string& path) {
    ensureEffectLoaded(path);
}

void AudioEngine::unloadEffect(const std::string& path) {
    if (effects_.erase(path) != 0) releaseEffect(path);
}

unsigned AudioEngine::playEffect(const std::string& path, bool loop) {
    if (!ensureEffectLoaded(path) || !startEffect(path, loop)) return 0;
    // Failed plays use up no id: after two failures, the first success still returns 1.
    return ++lastEffectId_;
}

void AudioEngine::stopAllEffects() {
    stopEffects();
}

void AudioEngine::pauseAllEffects() {
    if (effectsPaused_) return;
    pauseEffects();
    effectsPaused_ = true;
}

void AudioEngine::resumeAllEffects() {
    if (!effectsPaused_) return;
    resumeEffects();
    effectsPaused_ = false;
}

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    applyEffectsVolume(effectsVolume_);
}

} // namespace engine

#pragma once

#include "engine/audio/AudioEngine.h"

namespace engine {

// The audio engine for headless runs and machines without a sound device: it keeps the full state
// (what plays, what is paused, what is loaded) and makes no sound. Music never ends by itself.
class SilentAudioEngine : public AudioEngine {
public:
    SilentAudioEngine() = default;

protected:
    bool loadMusic(const std::string&) override { return true; }
    void releaseMusic(const std::string&) override {}
    bool startMusic(const std::string&, bool) override { return true; }
    void pauseMusic() override {}
    void resumeMusic() override {}
    void stopMusic() override {}
    bool isMusicSounding() const override { return true; }
    void applyMusicVolume(float) override {}
    bool loadEffect(const std::string&) override { return true; }
    void releaseEffect(const std::string&) override {}
    bool startEffect(const std::string&, bool) override { return true; }
    void stopEffects() override {}
    void pauseEffects() override {}
    void resumeEffects() override {}
    void applyEffectsVolume(float) override {}
};

} // namespace engine

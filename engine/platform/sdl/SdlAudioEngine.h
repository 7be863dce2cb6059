#pragma once

#include "engine/audio/AudioEngine.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct _Mix_Music; // NOLINT(bugprone-reserved-identifier): SDL_mixer's own tag, declared to keep SDL out
struct Mix_Chunk;

namespace engine {

// Sound through SDL_mixer: one music stream and a pool of effect channels. Files are read through
// FileUtils and decoded from memory.
class SdlAudioEngine : public AudioEngine {
public:
    // Opens the default sound device; nullptr and a log line when there is none.
    static std::unique_ptr<SdlAudioEngine> create();
    // The SDL_mixer engine where a sound device opens, the silent one otherwise.
    static std::unique_ptr<AudioEngine> createOrSilent();
    ~SdlAudioEngine() override;

protected:
    bool loadMusic(const std::string& path) override;
    void releaseMusic(const std::string& path) override;
    bool startMusic(const std::string& path, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    bool isMusicSounding() const override;
    void applyMusicVolume(float volume) override;
    bool loadEffect(const std::string& path) override;
    void releaseEffect(const std::string& path) override;
    bool startEffect(const std::string& path, bool loop) override;
    void stopEffects() override;
    void pauseEffects() override;
    void resumeEffects() override;
    void applyEffectsVolume(float volume) override;

private:
    SdlAudioEngine() = default;

    struct Music {
        std::string bytes; // streamed from while it plays
        _Mix_Music* music = nullptr;
    };
    std::map<std::string, std::unique_ptr<Music>> music_;
    std::map<std::string, Mix_Chunk*> chunks_;
};

} // namespace engine

#pragma once

#include "engine/audio/AudioEngine.h"

#include <map>
#include <memory>
#include <string>

namespace engine {

// Sound through the browser's Web Audio: one music voice and any number of effects, each file read
// through FileUtils and decoded by the browser in the background. A sound asked for before its decode
// ends does not wait: music starts when it is ready, an effect plays if it is ready within half a second
// and is dropped otherwise. Browsers let a page make sound only after a user gesture: until then effects
// are dropped and music waits silent. The engine unlocks on the page's first touch, click or key by
// itself; a host may also call unlock() from its own gesture handler. One engine per page: its sounds
// live in the page's one AudioContext, which outlives it. Main thread (the page has no other).
class WebAudioEngine : public AudioEngine {
public:
    // nullptr and a log line when the browser has no Web Audio.
    static std::unique_ptr<WebAudioEngine> create();
    // The Web Audio engine where the browser has one, the silent one otherwise.
    static std::unique_ptr<AudioEngine> createOrSilent();
    ~WebAudioEngine() override;

    // Lets sound start; only takes effect when called while the browser handles a user gesture.
    void unlock();
    // Whether the browser lets the page make sound yet.
    bool isUnlocked() const;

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
    WebAudioEngine() = default;
    // Reads path and hands its bytes to the browser's decoder as sound id; false when it cannot be read.
    bool load(const std::string& path, std::map<std::string, int>& ids);
    void release(const std::string& path, std::map<std::string, int>& ids);

    int lastId_ = 0;
    std::map<std::string, int> music_;   // path -> the browser's sound id
    std::map<std::string, int> effects_; // path -> the browser's sound id
};

} // namespace engine

#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

namespace engine {

// Background music on one channel plus sound effects. This class keeps the state every backend shares
// (what plays, what is paused, what is loaded); a backend only makes the sound. The process-wide engine
// is silent until a platform installs another one. Paths go through FileUtils. Main thread only.
class AudioEngine {
public:
    enum class MusicState { Stopped, Playing, Paused };

    // The installed engine; a silent one when none was installed.
    static AudioEngine& getInstance();
    // Installs engine (nullptr reinstates a silent one) and returns the previous one.
    static std::unique_ptr<AudioEngine> setInstance(std::unique_ptr<AudioEngine> engine);

    virtual ~AudioEngine() = default;
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Loads music so that playing it later starts at once; a file that cannot be loaded is logged.
    void preloadBackgroundMusic(const std::string& path);
    // Stops what plays and starts path from its beginning (loading it first when needed); on a load
    // failure the music stays stopped.
    void playBackgroundMusic(const std::string& path, bool loop = true);
    // Stopped music forgets its position; releaseData also drops the loaded music.
    void stopBackgroundMusic(bool releaseData = false);
    // Pausing keeps the position; each only acts in the state it leaves (pausing stopped music does nothing).
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // True while music plays: not when paused, stopped, or when music played once has ended.
    bool isBackgroundMusicPlaying() const;
    MusicState getMusicState() const;
    const std::string& getCurrentMusic() const { return currentMusic_; }
    // 0..1, clamped.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }

    void preloadEffect(const std::string& path);
    // Stops the effect where it plays and frees it.
    void unloadEffect(const std::string& path);
    bool isEffectLoaded(const std::string& path) const { return effects_.count(path) != 0; }
    // Plays path (loading it when needed); returns an id > 0, or 0 when it cannot be played.
    unsigned playEffect(const std::string& path, bool loop = false);
    void stopAllEffects();
    // Effects started while paused wait for the resume.
    void pauseAllEffects();
    void resumeAllEffects();
    bool areEffectsPaused() const { return effectsPaused_; }
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }

protected:
    AudioEngine() = default;

    // The backend. Loads return false when the data cannot be used; handles are the backend's own.
    virtual bool loadMusic(const std::string& path) = 0;
    virtual void releaseMusic(const std::string& path) = 0;
    virtual bool startMusic(const std::string& path, bool loop) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void stopMusic() = 0;
    // Whether the started music is still sounding (music played once ends by itself).
    virtual bool isMusicSounding() const = 0;
    virtual void applyMusicVolume(float volume) = 0;
    virtual bool loadEffect(const std::string& path) = 0;
    virtual void releaseEffect(const std::string& path) = 0;
    virtual bool startEffect(const std::string& path, bool loop) = 0;
    virtual void stopEffects() = 0;
    virtual void pauseEffects() = 0;
    virtual void resumeEffects() = 0;
    virtual void applyEffectsVolume(float volume) = 0;

private:
    bool ensureMusicLoaded(const std::string& path);
    bool ensureEffectLoaded(const std::string& path);

    MusicState musicState_ = MusicState::Stopped;
    std::string currentMusic_;
    std::set<std::string> music_;
    std::set<std::string> effects_;
    bool effectsPaused_ = false;
    unsigned lastEffectId_ = 0;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

} // namespace engine

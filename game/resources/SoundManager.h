#pragma once

#include "engine/base/Ref.h"

#include <array>
#include <string>

namespace game {

// The one place the game starts music and effects, on the engine's audio engine. Holds the player's two
// switches (in memory only: the callers store them) and the last background music asked for, so that
// switching music on later can start it. Preloads every sound at construction. Main thread only.
class SoundManager : public engine::Ref {
public:
    static constexpr std::array<const char*, 4> MUSIC_FILES = {"Music/snd_bg_0.mp3", "Music/snd_bg_1.mp3",
                                                               "Music/snd_bg_2.mp3", "Music/snd_bg_3.mp3"};
    static constexpr std::array<const char*, 14> EFFECT_FILES = {
        "Music/snd_btnclick.mp3",  "Music/snd_die.mp3",   "Music/snd_cross.mp3", "Music/snd_bestscore.mp3",
        "Music/snd_getbiao.mp3",   "Music/snd_tiao.mp3",  "Music/KO.mp3",        "Music/match_ready.mp3",
        "Music/match_3.mp3",       "Music/match_2.mp3",   "Music/match_1.mp3",   "Music/match_go.mp3",
        "Music/task_complete.mp3", "Music/addJingyan.mp3"};

    // Autoreleased; both switches off, every sound preloaded.
    static SoundManager* create();
    ~SoundManager() override;

    void loadBgMusic();
    // Preloads (load true) or unloads every effect.
    void loadEffectMusic(bool load);
    // Sets both switches without playing or stopping anything.
    void initMusic(bool music, bool effects);
    void setEffectEnabled(bool enabled);
    // Off pauses the music if it was started; on starts the music last asked for if none was started yet
    // (nothing if none was asked for), else resumes it where it was paused.
    void setMusicEnabled(bool enabled);
    // Plays file looping when music is on; remembers it in any case.
    void playBgMusic(const char* file);
    // Unconditional: the app going to the background pauses whatever plays.
    void pauseBgMusic();
    void resumeBgMusic();
    // Plays file once when effects are on.
    void playEffect(const std::string& file);

    bool isMusicEnabled() const { return bMusicEnabled; }
    bool isEffectEnabled() const { return bEffectEnabled; }
    bool isMusicStarted() const { return bMusicStarted; }
    // The last background music asked for; "" before the first request.
    const std::string& getCurMusic() const { return pszCurMusic; }

private:
    SoundManager();

    bool bMusicEnabled = false;
    bool bEffectEnabled = false;
    bool bMusicStarted = false;
    std::string pszCurMusic;
};

} // namespace game

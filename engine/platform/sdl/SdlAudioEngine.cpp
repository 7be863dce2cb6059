/*
 * Plays music and sound effects through SDL_mixer, from files that FileUtils reads into memory.
 * create() opens the audio device and must succeed before an engine exists; the destructor undoes
 * its steps in reverse. Loaded sounds are kept in two maps by path, and a start call fails for a
 * path that was not loaded. Music uses the mixer's single music stream, while effects share a
 * fixed set of channels.
 */
#include "engine/platform/sdl/SdlAudioEngine.h"

#include "engine/audio/SilentAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <climits>
#include <cmath>

namespace engine {

namespace {
constexpr int kEffectChannels = 16;

// Scales 0 to 1 onto the mixer's 0 to 128, rounding to the nearest step: 0.5 gives 64.
int mixerVolume(float volume) {
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

SDL_RWops* openBytes(const std::string& bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
    // The stream reads from bytes without copying them, so the string must outlive it. The length
    // is an int, hence the INT_MAX check above.
    return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}
} // namespace

std::unique_ptr<SdlAudioEngine> SdlAudioEngine::create() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ENGINE_LOG("AudioEngine: no sound: %s", SDL_GetError());
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        ENGINE_LOG("AudioEngine: no sound device: %s", Mix_GetError());
        // Undoes the steps that did succeed, so a failed create() leaves no audio subsystem
        // running.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kEffectChannels);
    return std::unique_ptr<SdlAudioEngine>(new SdlAudioEngine());
}

std::unique_ptr<AudioEngine> SdlAudioEngine::createOrSilent() {
    if (auto engine = create()) return engine;
    return std::make_unique<SilentAudioEngine>();
}

SdlAudioEngine::~SdlAudioEngine() {
    // Playback stops before the sounds are freed, and they are freed while the mixer is still
    // open.
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    for (auto& [path, music] : music_)
        Mix_FreeMusic(music->music);
    for (auto& [path, chunk] : chunks_)
        Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioEngine::loadMusic(const std::string& path) {
    auto music = std::make_unique<Music>();
    std::optional<std::string> bytes = FileUtils::getInstance().getFileData(path);
    if (!bytes) return false;
    // Kept beside the handle because music is decoded from these bytes as it plays. They are moved
    // to their final place before the stream takes their address.
    music->bytes = std::move(*bytes);
    SDL_RWops* stream = openBytes(music->bytes);
    if (stream == nullptr) return false;
    // The 1 hands the stream to the mixer, which closes it on failure too.
    music->music = Mix_LoadMUS_RW(stream, 1);
    if (music->music == nullptr) {
        ENGINE_LOG("AudioEngine: %s", Mix_GetError());
        return false;
    }
    music_[path] = std::move(music);
    return true;
}

void SdlAudioEngine::releaseMusic(const std::string& path) {
    auto it = music_.find(path);
    if (it == music_.end()) return;
    // Freed before the erase, which destroys the bytes the music reads from.
    Mix_FreeMusic(it->second->music);
    music_.erase(it);
}

bool SdlAudioEngine::startMusic(const std::string& path, bool loop) {
    auto it = music_.find(path);
    if (it == music_.end()) return false;
    // Here the number counts plays, so 1 means once; -1 repeats until stopped.
    return Mix_PlayMusic(it->second->music, loop ? -1 : 1) == 0;
}

void SdlAudioEngine::pauseMusic() {
    Mix_PauseMusic();
}
void SdlAudioEngine::resumeMusic() {
    Mix_ResumeMusic();
}
void SdlAudioEngine::stopMusic() {
    Mix_HaltMusic();
}
bool SdlAudioEngine::isMusicSounding() const {
    // Paused music still counts as playing to the mixer, so this stays true during a pause.
    return Mix_PlayingMusic() != 0;
}
void SdlAudioEngine::applyMusicVolume(float volume) {
    Mix_VolumeMusic(mixerVolume(volume));
}

bool SdlAudioEngine::loadEffect(const std::string& path) {
    const std::optional<std::string> bytes = FileUtils::getInstance().getFileData(path);
    if (!bytes) return false;
    SDL_RWops* stream = openBytes(*bytes);
    if (stream == nullptr) return false;
    // Unlike music, the effect is decoded completely here, so the local bytes may go when this
    // returns.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(stream, 1);
    if (chunk == nullptr) {
        ENGINE_LOG("AudioEngine: %s", Mix_GetError());
        return false;
    }
    chunks_[path] = chunk;
    return true;
}

void SdlAudioEngine::releaseEffect(const std::string& path) {
    auto it = chunks_.find(path);
    if (it == chunks_.end()) return;
    for (int channel = 0; channel < kEffectChannels; ++channel) {
        // Channels that last played this chunk are halted first, so none is still mixing it when
        // it is freed.
        if (Mix_GetChunk(channel) == it->second) Mix_HaltChannel(channel);
    }
    Mix_FreeChunk(it->second);
    chunks_.erase(it);
}

bool SdlAudioEngine::startEffect(const std::string& path, bool loop) {
    auto it = chunks_.find(path);
    if (it == chunks_.end()) return false;
    // -1 as channel picks a free one. The last number counts repeats after the first play, so 0
    // means once.
    const int channel = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
    if (channel < 0) return false; // every channel busy: the effect is dropped, as mixers do
    // pauseEffects() reached only the channels playing then, so an effect started during a pause
    // is paused by itself until resumeEffects().
    if (areEffectsPaused()) Mix_Pause(channel);
    return true;
}

void SdlAudioEngine::stopEffects() {
    Mix_HaltChannel(-1);
}
void SdlAudioEngine::pauseEffects() {
    Mix_Pause(-1);
}
void SdlAudioEngine::resumeEffects() {
    Mix_Resume(-1);
}
void SdlAudioEngine::applyEffectsVolume(float volume) {
    Mix_Volume(-1, mixerVolume(volume));
}

} // namespace engine

#include "engine/platform/web/WebAudioEngine.h"

#include "engine/audio/SilentAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <emscripten.h>

namespace engine {

namespace {
// What the browser's decode failures are reported by: the paths of the engine's sounds by id.
std::map<int, std::string> pathsById;
} // namespace

} // namespace engine

// Called by the page's decoder when a file holds no sound it can play.
extern "C" EMSCRIPTEN_KEEPALIVE void skylarkenWebAudioFailed(int id) {
    const auto it = engine::pathsById.find(id);
    ENGINE_LOG("AudioEngine: cannot decode \"%s\"", it != engine::pathsById.end() ? it->second.c_str() : "?");
}

namespace engine {

namespace {

// clang-format off
// Makes the page's audio state once (Module.webAudio): its context, a gain for music and one for effects,
// the decoded sounds by id, the music voice and the effect voices. A voice remembers where it is, as a
// buffer source cannot pause: pausing stops the source and resuming starts a new one there. Answers 0
// when the browser has no Web Audio.
EM_JS(int, webAudioInit, (), {
    if (Module.webAudio) return 1;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    const context = new Context();
    const audio = {
        context: context,
        music: context.createGain(),
        effects: context.createGain(),
        sounds: new Map(),
        song: null,
        voices: new Set(),
        effectsPaused: false,
    };
    audio.music.connect(context.destination);
    audio.effects.connect(context.destination);
    audio.start = (voice, gain) => {
        const sound = audio.sounds.get(voice.id);
        const source = context.createBufferSource();
        source.buffer = sound.buffer;
        source.loop = voice.loop;
        source.connect(gain);
        const duration = sound.buffer.duration;
        const offset = voice.loop ? voice.offset % duration : Math.min(voice.offset, duration);
        source.onended = () => {
            if (voice.source !== source) return;
            voice.source = null;
            voice.ended = true;
            audio.voices.delete(voice);
        };
        source.start(0, offset);
        voice.source = source;
        voice.startedAt = context.currentTime - offset;
    };
    audio.halt = voice => {
        const source = voice.source;
        if (!source) return;
        voice.source = null;
        voice.offset = context.currentTime - voice.startedAt;
        source.stop();
    };
    audio.ready = id => {
        const sound = audio.sounds.get(id);
        return sound && sound.buffer ? sound : null;
    };
    // Browsers let a context run only from a gesture's handler: the first one the page sees unlocks it.
    const gestures = ["pointerdown", "pointerup", "touchend", "mousedown", "keydown", "click"];
    const unlock = () => {
        if (context.state !== "running") context.resume();
    };
    for (const type of gestures)
        document.addEventListener(type, unlock, {capture: true, passive: true});
    context.addEventListener("statechange", () => {
        if (context.state !== "running") return;
        for (const type of gestures)
            document.removeEventListener(type, unlock, {capture: true});
    });
    audio.unlock = unlock;
    Module.webAudio = audio;
    return 1;
});

// Hands a file's bytes to the browser's decoder as sound id: the music voice waiting for it starts when it
// is done, effects waiting for it play if they were asked for less than half a second before (or wait for
// the effects' resume), later ones are dropped.
EM_JS(void, webAudioLoad, (int id, const char* bytes, int length), {
    const audio = Module.webAudio;
    const sound = {buffer: null, failed: false, waiting: []};
    audio.sounds.set(id, sound);
    const data = HEAPU8.slice(bytes, bytes + length).buffer;
    const done = buffer => {
        if (audio.sounds.get(id) !== sound) return;
        sound.buffer = buffer;
        const song = audio.song;
        if (song && song.id === id && !song.paused && !song.source && !song.ended)
            audio.start(song, audio.music);
        const now = performance.now();
        for (const voice of sound.waiting) {
            if (!audio.voices.has(voice)) continue;
            if (now - voice.askedAt >= 500)
                audio.voices.delete(voice);
            else if (!audio.effectsPaused)
                audio.start(voice, audio.effects);
        }
        sound.waiting = [];
    };
    const failed = () => {
        if (audio.sounds.get(id) !== sound) return;
        sound.failed = true;
        if (audio.song && audio.song.id === id) audio.song.ended = true;
        for (const voice of sound.waiting)
            audio.voices.delete(voice);
        sound.waiting = [];
        _skylarkenWebAudioFailed(id);
    };
    // Older Safari knows only the form with callbacks.
    const promise = audio.context.decodeAudioData(data, done, failed);
    if (promise) promise.catch(() => {});
});

EM_JS(void, webAudioRelease, (int id), {
    const audio = Module.webAudio;
    if (audio.song && audio.song.id === id) {
        audio.halt(audio.song);
        audio.song = null;
    }
    for (const voice of audio.voices) {
        if (voice.id !== id) continue;
        audio.halt(voice);
        audio.voices.delete(voice);
    }
    audio.sounds.delete(id);
});

EM_JS(int, webAudioPlayMusic, (int id, int loop), {
    const audio = Module.webAudio;
    const sound = audio.sounds.get(id);
    if (audio.song) audio.halt(audio.song);
    audio.song = null;
    if (!sound || sound.failed) return 0;
    audio.song = {id: id, loop: loop !== 0, offset: 0, source: null, paused: false, ended: false};
    if (sound.buffer) audio.start(audio.song, audio.music);
    return 1;
});

EM_JS(void, webAudioPauseMusic, (), {
    const song = Module.webAudio.song;
    if (!song || song.paused) return;
    Module.webAudio.halt(song);
    song.paused = true;
});

EM_JS(void, webAudioResumeMusic, (), {
    const audio = Module.webAudio;
    const song = audio.song;
    if (!song || !song.paused) return;
    song.paused = false;
    if (!song.ended && audio.ready(song.id)) audio.start(song, audio.music);
});

EM_JS(void, webAudioStopMusic, (), {
    const audio = Module.webAudio;
    if (audio.song) audio.halt(audio.song);
    audio.song = null;
});

// Music waiting for its decode or for the first gesture counts as sounding: it will.
EM_JS(int, webAudioMusicSounding, (), {
    const song = Module.webAudio.song;
    return song && !song.ended ? 1 : 0;
});

EM_JS(void, webAudioSetVolume, (int music, double volume), {
    const audio = Module.webAudio;
    (music ? audio.music : audio.effects).gain.value = volume;
});

EM_JS(int, webAudioPlayEffect, (int id, int loop), {
    const audio = Module.webAudio;
    const sound = audio.sounds.get(id);
    // Effects asked for before the first gesture would all sound at once when it comes.
    if (!sound || sound.failed || audio.context.state !== "running") return 0;
    const voice = {id: id, loop: loop !== 0, offset: 0, source: null, ended: false, askedAt: performance.now()};
    audio.voices.add(voice);
    if (!sound.buffer)
        sound.waiting.push(voice);
    else if (!audio.effectsPaused)
        audio.start(voice, audio.effects);
    return 1;
});

EM_JS(void, webAudioStopEffects, (), {
    const audio = Module.webAudio;
    for (const voice of audio.voices)
        audio.halt(voice);
    audio.voices.clear();
});

EM_JS(void, webAudioPauseEffects, (), {
    const audio = Module.webAudio;
    audio.effectsPaused = true;
    for (const voice of audio.voices)
        audio.halt(voice);
});

EM_JS(void, webAudioResumeEffects, (), {
    const audio = Module.webAudio;
    audio.effectsPaused = false;
    for (const voice of audio.voices) {
        if (!voice.source && audio.ready(voice.id)) audio.start(voice, audio.effects);
    }
});

EM_JS(void, webAudioUnlock, (), { Module.webAudio.unlock(); });

EM_JS(int, webAudioRunning, (), { return Module.webAudio.context.state === "running" ? 1 : 0; });
// clang-format on

} // namespace

std::unique_ptr<WebAudioEngine> WebAudioEngine::create() {
    if (webAudioInit() == 0) {
        ENGINE_LOG("AudioEngine: the browser has no Web Audio");
        return nullptr;
    }
    return std::unique_ptr<WebAudioEngine>(new WebAudioEngine());
}

std::unique_ptr<AudioEngine> WebAudioEngine::createOrSilent() {
    if (auto engine = create()) return engine;
    return std::make_unique<SilentAudioEngine>();
}

WebAudioEngine::~WebAudioEngine() {
    webAudioStopMusic();
    webAudioStopEffects();
    for (auto* ids : {&music_, &effects_}) {
        for (const auto& [path, id] : *ids) {
            webAudioRelease(id);
            pathsById.erase(id);
        }
    }
}

void WebAudioEngine::unlock() {
    webAudioUnlock();
}

bool WebAudioEngine::isUnlocked() const {
    return webAudioRunning() != 0;
}

bool WebAudioEngine::load(const std::string& path, std::map<std::string, int>& ids) {
    std::optional<std::string> bytes = FileUtils::getInstance().getFileData(path);
    if (!bytes || bytes->empty()) return false;
    release(path, ids);
    const int id = ++lastId_;
    ids[path] = id;
    pathsById[id] = path;
    webAudioLoad(id, bytes->data(), static_cast<int>(bytes->size()));
    return true;
}

void WebAudioEngine::release(const std::string& path, std::map<std::string, int>& ids) {
    const auto it = ids.find(path);
    if (it == ids.end()) return;
    webAudioRelease(it->second);
    pathsById.erase(it->second);
    ids.erase(it);
}

bool WebAudioEngine::loadMusic(const std::string& path) {
    return load(path, music_);
}

void WebAudioEngine::releaseMusic(const std::string& path) {
    release(path, music_);
}

bool WebAudioEngine::startMusic(const std::string& path, bool loop) {
    const auto it = music_.find(path);
    return it != music_.end() && webAudioPlayMusic(it->second, loop ? 1 : 0) != 0;
}

void WebAudioEngine::pauseMusic() {
    webAudioPauseMusic();
}

void WebAudioEngine::resumeMusic() {
    webAudioResumeMusic();
}

void WebAudioEngine::stopMusic() {
    webAudioStopMusic();
}

bool WebAudioEngine::isMusicSounding() const {
    return webAudioMusicSounding() != 0;
}

void WebAudioEngine::applyMusicVolume(float volume) {
    webAudioSetVolume(1, volume);
}

bool WebAudioEngine::loadEffect(const std::string& path) {
    return load(path, effects_);
}

void WebAudioEngine::releaseEffect(const std::string& path) {
    release(path, effects_);
}

bool WebAudioEngine::startEffect(const std::string& path, bool loop) {
    const auto it = effects_.find(path);
    return it != effects_.end() && webAudioPlayEffect(it->second, loop ? 1 : 0) != 0;
}

void WebAudioEngine::stopEffects() {
    webAudioStopEffects();
}

void WebAudioEngine::pauseEffects() {
    webAudioPauseEffects();
}

void WebAudioEngine::resumeEffects() {
    webAudioResumeEffects();
}

void WebAudioEngine::applyEffectsVolume(float volume) {
    webAudioSetVolume(0, volume);
}

} // namespace engine

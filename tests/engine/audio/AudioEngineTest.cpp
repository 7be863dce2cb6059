/*
 * Tests the state that audio engines share: the music state machine, the record of loaded files,
 * effect ids, volume limits and the installed instance. The calls go through the public interface,
 * while a test engine overrides the backend hooks beneath it to count starts and stops and to
 * refuse loads on demand. Within a test the steps build on one another, so their order matters.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/audio/SilentAudioEngine.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using State = AudioEngine::MusicState;

// The silent engine with a backend that can be told to fail, to reach the error paths of the shared state.
class FlakyAudioEngine : public SilentAudioEngine {
public:
    // Read at each load, so a test can let some files load first and switch failure on midway.
    bool failLoads = false;
    int starts = 0;
    int stops = 0;

protected:
    bool loadMusic(const std::string&) override { return !failLoads; }
    bool loadEffect(const std::string&) override { return !failLoads; }
    bool startMusic(const std::string&, bool) override {
        ++starts;
        return true;
    }
    void stopMusic() override { ++stops; }
};

TEST(AudioEngineMusic, FollowsItsStateMachine) {
    FlakyAudioEngine audio;
    // Each step: an operation, then the state and the music it must leave.
    struct Step {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; each gets
        // the engine as its argument.
        void (*run)(AudioEngine&);
        State state;
        const char* music;
    };
    // One engine passes through all the rows, so each starts from the state the previous one left.
    // Stopping keeps the name of the music: after "stop" it is still Music/b.mp3, yet resuming
    // does not bring it back.
    const Step steps[] = {
        {"pause while stopped", [](AudioEngine& a) { a.pauseBackgroundMusic(); }, State::Stopped, ""},
        {"resume while stopped", [](AudioEngine& a) { a.resumeBackgroundMusic(); }, State::Stopped, ""},
        {"play", [](AudioEngine& a) { a.playBackgroundMusic("Music/a.mp3"); }, State::Playing, "Music/a.mp3"},
        {"resume while playing", [](AudioEngine& a) { a.resumeBackgroundMusic(); }, State::Playing,
         "Music/a.mp3"},
        {"pause", [](AudioEngine& a) { a.pauseBackgroundMusic(); }, State::Paused, "Music/a.mp3"},
        {"pause again", [](AudioEngine& a) { a.pauseBackgroundMusic(); }, State::Paused, "Music/a.mp3"},
        {"resume", [](AudioEngine& a) { a.resumeBackgroundMusic(); }, State::Playing, "Music/a.mp3"},
        {"play another", [](AudioEngine& a) { a.playBackgroundMusic("Music/b.mp3"); }, State::Playing,
         "Music/b.mp3"},
        {"stop", [](AudioEngine& a) { a.stopBackgroundMusic(); }, State::Stopped, "Music/b.mp3"},
        {"resume after stop", [](AudioEngine& a) { a.resumeBackgroundMusic(); }, State::Stopped,
         "Music/b.mp3"},
    };
    for (const Step& step : steps) {
        step.run(audio);
        EXPECT_EQ(audio.getMusicState(), step.state) << step.what;
        EXPECT_EQ(audio.isBackgroundMusicPlaying(), step.state == State::Playing) << step.what;
        EXPECT_EQ(audio.getCurrentMusic(), step.music) << step.what;
    }
    // Starting new music stops the old first; pausing and resuming never restart it.
    EXPECT_EQ(audio.starts, 2);
    // One stop comes from b.mp3 taking over from a.mp3, the other from the explicit stop. The
    // first play finds nothing to stop.
    EXPECT_EQ(audio.stops, 2);
}

TEST(AudioEngineMusic, MusicThatCannotLoadStaysStopped) {
    FlakyAudioEngine audio;
    audio.playBackgroundMusic("Music/a.mp3");
    audio.failLoads = true;
    audio.playBackgroundMusic("Music/missing.mp3");
    // The failed load does not leave the earlier music playing: the engine ends up stopped, and
    // the backend has been started only for a.mp3.
    EXPECT_EQ(audio.getMusicState(), State::Stopped);
    EXPECT_EQ(audio.starts, 1);
    // Loaded music still plays while loads fail.
    audio.playBackgroundMusic("Music/a.mp3");
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // Releasing drops it: now it must load again, which fails.
    audio.stopBackgroundMusic(true);
    audio.playBackgroundMusic("Music/a.mp3");
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

TEST(AudioEngineEffects, LoadPlayPauseAndUnload) {
    FlakyAudioEngine audio;
    audio.preloadEffect("Music/click.mp3");
    EXPECT_TRUE(audio.isEffectLoaded("Music/click.mp3"));
    const unsigned first = audio.playEffect("Music/click.mp3");
    const unsigned second = audio.playEffect("Music/other.mp3"); // loaded on first use
    // Ids start above 0 because 0 is the answer for an effect that could not be played, and a
    // later effect gets a higher id than an earlier one.
    EXPECT_GT(first, 0u);
    EXPECT_GT(second, first);
    EXPECT_TRUE(audio.isEffectLoaded("Music/other.mp3"));

    audio.pauseAllEffects();
    EXPECT_TRUE(audio.areEffectsPaused());
    audio.resumeAllEffects();
    EXPECT_FALSE(audio.areEffectsPaused());

    audio.unloadEffect("Music/click.mp3");
    EXPECT_FALSE(audio.isEffectLoaded("Music/click.mp3"));
    audio.failLoads = true;
    // The effect was unloaded above, so playing it needs a new load, which now fails. An empty
    // name yields 0 as well.
    EXPECT_EQ(audio.playEffect("Music/click.mp3"), 0u);
    EXPECT_EQ(audio.playEffect(""), 0u);
}

TEST(AudioEngineVolume, IsClamped) {
    SilentAudioEngine audio;
    // Both volumes are held within 0 to 1, so 2.0 becomes 1.0 and -1.0 becomes 0.0.
    audio.setBackgroundMusicVolume(2.0f);
    audio.setEffectsVolume(-1.0f);
    EXPECT_EQ(audio.getBackgroundMusicVolume(), 1.0f);
    EXPECT_EQ(audio.getEffectsVolume(), 0.0f);
}

TEST(AudioEngineInstance, IsSilentUntilOneIsInstalled) {
    AudioEngine& fallback = AudioEngine::getInstance();
    EXPECT_NE(dynamic_cast<SilentAudioEngine*>(&fallback), nullptr);
    auto mine = std::make_unique<FlakyAudioEngine>();
    // The address is taken before the move, which leaves the unique_ptr empty. After the instance
    // is replaced, the pointer serves only for comparing addresses and must not be dereferenced.
    AudioEngine* raw = mine.get();
    AudioEngine::setInstance(std::move(mine));
    EXPECT_EQ(&AudioEngine::getInstance(), raw);
    // Installing null takes the test's engine out again, so it does not stay in place for tests
    // that run later in the same process.
    AudioEngine::setInstance(nullptr);
    EXPECT_NE(&AudioEngine::getInstance(), raw);
}

} // namespace
} // namespace engine

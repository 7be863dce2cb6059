/*
 * Runs SoundManager against an audio backend that writes down each request as a line of text, so
 * that a test can compare the exact sequence. Creating a manager preloads files through the
 * backend, which must therefore be installed first and outlive the manager. The tests then flip
 * the music and effect switches and check which requests pass through, which are held back and
 * which are dropped.
 */
#include "game/resources/SoundManager.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using game::SoundManager;

// A backend that only records what it is asked to do.
class RecordingAudio final : public engine::AudioEngine {
public:
    std::vector<std::string> calls;

protected:
    bool loadMusic(const std::string& path) override { return record("loadMusic " + path); }
    void releaseMusic(const std::string& path) override { record("releaseMusic " + path); }
    bool startMusic(const std::string& path, bool loop) override {
        return record("startMusic " + path + (loop ? " loop" : " once"));
    }
    void pauseMusic() override { record("pauseMusic"); }
    void resumeMusic() override { record("resumeMusic"); }
    void stopMusic() override { record("stopMusic"); }
    // A constant true, so music never appears to have ended by itself during a test.
    bool isMusicSounding() const override { return true; }
    // Volume changes go unrecorded, which keeps them out of the exact lists the tests compare.
    void applyMusicVolume(float) override {}
    bool loadEffect(const std::string& path) override { return record("loadEffect " + path); }
    void releaseEffect(const std::string& path) override { record("releaseEffect " + path); }
    bool startEffect(const std::string& path, bool loop) override {
        return record("startEffect " + path + (loop ? " loop" : " once"));
    }
    void stopEffects() override { record("stopEffects"); }
    void pauseEffects() override { record("pauseEffects"); }
    void resumeEffects() override { record("resumeEffects"); }
    void applyEffectsVolume(float) override {}

private:
    // The result is true for every request, so loads and starts count as successful.
    bool record(std::string call) {
        calls.push_back(std::move(call));
        return true;
    }
};

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<RecordingAudio>();
        // Ownership moves to AudioEngine on the next line; this raw pointer stays valid until
        // TearDown replaces the instance. Clearing the calls afterwards removes the preloads, so
        // each test sees only its own requests.
        audio = owned.get();
        engine::AudioEngine::setInstance(std::move(owned));
        manager = SoundManager::create();
        audio->calls.clear();
    }
    void TearDown() override {
        // The order matters: the pool still holds a reference after the handle is dropped, so the
        // manager dies when the pool is cleared. Its destructor unloads effects through the
        // backend, which may go only after that.
        manager = nullptr;
        pool.clear();
        engine::AudioEngine::setInstance(nullptr);
    }

    engine::AutoreleasePool pool;
    RecordingAudio* audio = nullptr;
    engine::RefPtr<SoundManager> manager;
};

TEST(SoundManagerLifeTest, PreloadsEverythingAndUnloadsEffectsAtTheEnd) {
    auto owned = std::make_unique<RecordingAudio>();
    RecordingAudio* audio = owned.get();
    engine::AudioEngine::setInstance(std::move(owned));
    {
        engine::AutoreleasePool pool;
        testing::internal::CaptureStdout();
        engine::RefPtr<SoundManager> manager = SoundManager::create();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "SoundManager!\n");
        EXPECT_FALSE(manager->isMusicEnabled());
        EXPECT_FALSE(manager->isEffectEnabled());
        // Four music files take places 0 to 3 and fourteen effects places 4 to 17, which makes 18.
        ASSERT_EQ(audio->calls.size(), 18u);
        EXPECT_EQ(audio->calls[0], "loadMusic Music/snd_bg_0.mp3");
        EXPECT_EQ(audio->calls[3], "loadMusic Music/snd_bg_3.mp3");
        EXPECT_EQ(audio->calls[4], "loadEffect Music/snd_btnclick.mp3");
        EXPECT_EQ(audio->calls[17], "loadEffect Music/addJingyan.mp3");
        audio->calls.clear();
        testing::internal::CaptureStdout();
        manager = nullptr;
        pool.clear();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "SoundManager release!\n");
    }
    // Fourteen calls match the fourteen effects loaded, so no request is made for the four music
    // files. The audio pointer is still valid here, as the instance is replaced only at the end.
    EXPECT_EQ(audio->calls.size(), 14u);
    for (const char* file : SoundManager::EFFECT_FILES) {
        EXPECT_FALSE(engine::AudioEngine::getInstance().isEffectLoaded(file)) << file;
    }
    engine::AudioEngine::setInstance(nullptr);
}

TEST_F(SoundManagerTest, MusicAskedForWhileOffStartsWhenSwitchedOn) {
    manager->playBgMusic("Music/snd_bg_2.mp3");
    EXPECT_TRUE(audio->calls.empty());
    // The request is remembered although nothing was started, and switching music on then plays
    // it.
    EXPECT_EQ(manager->getCurMusic(), "Music/snd_bg_2.mp3");
    EXPECT_FALSE(manager->isMusicStarted());
    manager->setMusicEnabled(true);
    EXPECT_EQ(audio->calls, std::vector<std::string>{"startMusic Music/snd_bg_2.mp3 loop"});
    EXPECT_TRUE(manager->isMusicStarted());
}

TEST_F(SoundManagerTest, SwitchingMusicOnWithNothingAskedForPlaysNothing) {
    manager->setMusicEnabled(true);
    manager->setMusicEnabled(false);
    // Switching off sends no pauseMusic either, because no music had been started.
    EXPECT_TRUE(audio->calls.empty());
}

TEST_F(SoundManagerTest, OffAndOnAgainResumesInsteadOfRestarting) {
    manager->initMusic(true, true);
    manager->playBgMusic("Music/snd_bg_0.mp3");
    audio->calls.clear();
    manager->setMusicEnabled(false);
    manager->setMusicEnabled(true);
    EXPECT_EQ(audio->calls, (std::vector<std::string>{"pauseMusic", "resumeMusic"}));
    EXPECT_EQ(engine::AudioEngine::getInstance().getMusicState(), engine::AudioEngine::MusicState::Playing);
}

TEST_F(SoundManagerTest, EffectsFollowTheirSwitchAndAreNeverReplayed) {
    manager->playEffect("Music/snd_die.mp3");
    manager->setEffectEnabled(true);
    // An effect asked for while the switch is off is forgotten, unlike music, so turning the
    // switch on starts nothing.
    EXPECT_TRUE(audio->calls.empty());
    manager->playEffect("Music/snd_die.mp3");
    EXPECT_EQ(audio->calls, std::vector<std::string>{"startEffect Music/snd_die.mp3 once"});
}

TEST_F(SoundManagerTest, ResumeOnlyWithMusicOnButPauseAlways) {
    manager->initMusic(true, false);
    manager->playBgMusic("Music/snd_bg_1.mp3");
    audio->calls.clear();
    manager->pauseBgMusic();
    // initMusic changes the switches without touching the backend, whereas setMusicEnabled(false)
    // would send a pauseMusic of its own. The resume that follows is ignored because music is off,
    // and the list still holds one entry.
    manager->initMusic(false, false);
    manager->resumeBgMusic();
    EXPECT_EQ(audio->calls, std::vector<std::string>{"pauseMusic"});
    manager->initMusic(true, false);
    manager->resumeBgMusic();
    EXPECT_EQ(audio->calls, (std::vector<std::string>{"pauseMusic", "resumeMusic"}));
}

} // namespace

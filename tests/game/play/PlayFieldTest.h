/*
 * Builds a complete game environment around each test that derives from PlayFieldTest and takes it
 * down again. SetUp puts in the audio recorder, starts a scene on a fresh director, creates the
 * application object and then loads the shipped assets; TearDown begins with the director and ends
 * with the assets root. In between, a test queues course rows, advances time in fixed steps, and
 * reads the outcome from the recorder's lists or from a PostCounter. The director, the caches, the
 * audio engine and the notification center are process-wide, so whatever SetUp adds to them has to
 * be undone in TearDown.
 */
#pragma once

#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/ArmatureDataManager.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/app/GameApplication.h"
#include "game/app/LoggingAnalytics.h"
#include "game/app/WallInfo.h"
#include "game/play/Wall.h"
#include "game/resources/SoundManager.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace playtest {

// HeroSpringFixture steps by this length too, and tests state durations as counts of it: 0.36 s is
// 21.6 steps, so 22 pass before it is over.
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kW = 1080.0f;
constexpr float kH = 1920.0f;

// SetUp and TearDown both walk this one list, which keeps every armature added also removed.
inline const char* const kWallArmatures[] = {"wall/bingyuan.ExportJson", "wall/rongdong.ExportJson",
                                             "wall/zhulin.ExportJson", "wall/yinghua.ExportJson"};

// Records what is played; effects count only while they are switched on in the sound manager.
class RecordingAudio final : public engine::AudioEngine {
public:
    // Paths in the order they were started, repeats included.
    std::vector<std::string> music;
    std::vector<std::string> effects;

protected:
    bool loadMusic(const std::string&) override { return true; }
    void releaseMusic(const std::string&) override {}
    bool startMusic(const std::string& path, bool) override {
        music.push_back(path);
        return true;
    }
    void pauseMusic() override {}
    void resumeMusic() override {}
    void stopMusic() override {}
    // Stays true even after stopMusic, so a test has to judge by the recorded paths and not by
    // this answer.
    bool isMusicSounding() const override { return true; }
    void applyMusicVolume(float) override {}
    bool loadEffect(const std::string&) override { return true; }
    void releaseEffect(const std::string&) override {}
    bool startEffect(const std::string& path, bool) override {
        effects.push_back(path);
        return true;
    }
    void stopEffects() override {}
    void pauseEffects() override {}
    void resumeEffects() override {}
    void applyEffectsVolume(float) override {}
};

// What the game scene provides to the play field, set up by hand: the application object with its app
// state and sound manager (music and effects on), the 1080 x 1920 design space with a running scene, the
// game's assets, the wall armatures and the sheets the field's pictures come from, a seeded random source,
// and a queue of course rows.
class PlayFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SdlImageCodec::install();
        savedRoot_ = engine::FileUtils::getInstance().getAssetsRoot();
        engine::FileUtils::getInstance().setAssetsRoot(SKYLARKEN_SOURCE_DIR "/assets");
        auto owned = std::make_unique<RecordingAudio>();
        // The engine takes ownership on the next line; this plain pointer is kept only to read the
        // recordings.
        audio = owned.get();
        engine::AudioEngine::setInstance(std::move(owned));

        // Drops a director left by an earlier test, so scene and clock start afresh.
        engine::Director::destroyInstance();
        director = engine::Director::getInstance();
        director->setDesignResolutionSize({kW, kH}, engine::ResolutionPolicy::ShowAll);
        scene = engine::Scene::create();
        director->runWithScene(scene);
        // Runs the director once without letting any time pass.
        director->step(0.0f);

        app = std::make_unique<game::GameApplication>(analytics_, "", "");
        app->pSoundManager = game::SoundManager::create();
        app->pSoundManager->initMusic(true, true);
        for (const char* file : kWallArmatures)
            engine::ArmatureDataManager::getInstance().addArmatureFileInfo(file);
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bg/paopaos.plist");
        // A fixed seed makes random choices repeat from run to run.
        engine::Random::seed(7);
        game::Wall::clearData(); // class-wide, so every test starts from the first wall
        queueRows(3, 0.3f, 0.25f, 1, 0.0f);
        // Tests count only what they cause themselves, so anything recorded during the setup is
        // dropped.
        audio->music.clear();
        audio->effects.clear();
    }

    void TearDown() override {
        // Goes first, while the application object, armatures and textures that the scene's nodes
        // may use still exist.
        engine::Director::destroyInstance();
        app->arrWallInfos.clear();
        app->pSoundManager = nullptr;
        app.reset();
        for (const char* file : kWallArmatures)
            engine::ArmatureDataManager::getInstance().removeArmatureFileInfo(file);
        engine::SpriteFrameCache::getInstance().removeSpriteFramesFromFile("bg/paopaos.plist");
        engine::NotificationCenter::destroyInstance();
        engine::AutoreleasePool::defaultPool().clear();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::AudioEngine::setInstance(nullptr);
        engine::FileUtils::getInstance().setAssetsRoot(savedRoot_);
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i)
            director->step(kFrame);
    }
    // Rounds to the nearest whole step: 0.5 s gives 30 frames, even if the float division lands
    // slightly below 30.
    void seconds(float s) { frames(static_cast<int>(std::lround(s / kFrame))); }

    // Replaces the queue with identical rows, so calls do not add up; a count of 0 leaves it
    // empty.
    void queueRows(int count, float holeTop, float holeSize, int type, float coinRate, int springTimes = 3) {
        app->arrWallInfos.clear();
        for (int i = 0; i < count; ++i)
            app->arrWallInfos.emplace_back(
                game::WallInfo::create(holeTop, holeSize, type, 0, -1, 100, coinRate, springTimes));
    }

    // Counts the posts of one notification name while the test runs.
    struct PostCounter : engine::Ref {
        int count = 0;
    };
    // The reference stays valid when more counters are added, because the vector holds pointers
    // and the counters themselves do not move.
    PostCounter& countPosts(const char* name) {
        auto& counter = counters_.emplace_back(new PostCounter());
        PostCounter* raw = counter.get();
        engine::NotificationCenter::getInstance()->addObserver(
            raw, [raw](engine::Ref*) { ++raw->count; }, name);
        return *raw;
    }

    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr;
    std::unique_ptr<game::GameApplication> app;
    RecordingAudio* audio = nullptr;

private:
    struct RefDeleter {
        // Counters are reference-counted, so ownership is given up with release() and not with
        // delete.
        void operator()(engine::Ref* ref) const { ref->release(); }
    };
    // Declared after app and therefore destroyed before it; the reset in TearDown makes the
    // application object go first.
    game::LoggingAnalytics analytics_;
    std::string savedRoot_;
    std::vector<std::unique_ptr<PostCounter, RefDeleter>> counters_;
};

} // namespace playtest

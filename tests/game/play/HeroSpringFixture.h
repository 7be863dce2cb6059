#pragma once

#include "engine/base/AutoreleasePool.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/app/GameApplication.h"
#include "game/app/LoggingAnalytics.h"
#include "game/app/WallInfo.h"
#include "game/kit/Hero.h"
#include "game/play/Spring.h"
#include "game/resources/SoundManager.h"
#include "tests/game/play/PlayFieldTest.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace playtest {

// Every synthetic hero picture is this big, so the hero's top is 1920 - 0.36 x 100 - 10 = 1874.
constexpr float kHeroWidth = 80.0f;
constexpr float kHeroHeight = 100.0f;
constexpr float kSpringWidth = 150.0f;
constexpr float kSpringHeight = 60.0f;

// Lighter than PlayFieldTest, for the hero and the springs: the 1080 x 1920 design space with a running
// scene, the application object with its app state and a sound manager whose effects are recorded, and a
// sprite-frame cache holding a plain picture under every frame name the heroes and springs use (so tests
// see which name is shown, and choose the picture sizes).
class HeroSpringFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::destroyInstance();
        director = engine::Director::getInstance();
        director->setDesignResolutionSize({1080.0f, 1920.0f}, engine::ResolutionPolicy::ShowAll);
        scene = engine::Scene::create();
        director->runWithScene(scene);
        director->step(0.0f);

        auto audio = std::make_unique<RecordingAudio>();
        sounds = audio.get();
        engine::AudioEngine::setInstance(std::move(audio));
        app = std::make_unique<game::GameApplication>(analytics, "", "");
        app->pSoundManager = game::SoundManager::create();
        app->pSoundManager->initMusic(false, true);
        app->iThemeIndex = 1;

        engine::Image image;
        ASSERT_TRUE(image.initWithColor(256, 256, engine::Color4B{255, 255, 255, 255}));
        texture = engine::Texture::createWithImage(std::move(image));
        addHeroFrames();
        addSpringFrames();
    }

    void TearDown() override {
        game::Hero::destroyInstance();
        game::Spring::clearAnim();
        engine::AutoreleasePool::defaultPool().clear();
        engine::Director::destroyInstance();
        engine::NotificationCenter::destroyInstance();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        app.reset();
        texture = nullptr;
        engine::AudioEngine::setInstance(nullptr);
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i)
            director->step(kFrame);
    }

    void addFrame(const std::string& name, float width, float height) {
        engine::SpriteFrameCache::getInstance().addSpriteFrame(
            engine::SpriteFrame::create(texture.get(), engine::Rect(0, 0, width, height)), name);
    }

    void addHeroFrames() {
        for (int hero = 1; hero <= 28; ++hero) {
            const std::string p = "hero_" + std::to_string(hero) + "_";
            for (const char* s : {"touch_1", "touch_2", "touch_3", "move_up", "move_down", "circle", "lose_1",
                                  "lose_2", "circle_1", "circle_2", "circle_3", "circle_4"})
                addFrame(p + s + ".png", kHeroWidth, kHeroHeight);
            for (int i = 0; i < 8; ++i)
                addFrame("hero_d_" + std::to_string(hero) + "_" + std::to_string(i) + ".png", kHeroWidth,
                         kHeroHeight);
        }
        for (int i = 1; i <= 3; ++i)
            addFrame("move_anim_" + std::to_string(i) + ".png", 40, 40);
        for (int i = 1; i <= 5; ++i)
            addFrame("fail_" + std::to_string(i) + ".png", 60, 60);
    }

    void addSpringFrames() {
        for (int theme = 0; theme <= 4; ++theme) {
            for (int count = 0; count <= 3; ++count) {
                for (int frame = 1; frame <= 7; ++frame) {
                    addFrame("spring" + std::to_string(theme) + "_" + std::to_string(count) + "_" +
                                 std::to_string(frame) + ".png",
                             kSpringWidth, kSpringHeight);
                }
            }
        }
    }

    // Queues course rows whose springs allow the given bounces.
    void queueSprings(const std::vector<int>& times) {
        app->arrWallInfos.clear();
        for (int t : times)
            app->arrWallInfos.emplace_back(game::WallInfo::create(0.3f, 0.3f, 1, 0, -1, 10, 0.0f, t));
    }

    game::LoggingAnalytics analytics;
    std::unique_ptr<game::GameApplication> app;
    RecordingAudio* sounds = nullptr;
    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr; // owned by the director
    engine::RefPtr<engine::Texture> texture;
};

} // namespace playtest

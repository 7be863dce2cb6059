#pragma once

#include "engine/base/AutoreleasePool.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Language.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Scene.h"
#include "game/app/AppState.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/progress/HeroFamily.h"
#include "game/progress/HeroSprite.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace rostertest {

using game::HeroFamily;
using game::HeroSprite;
using game::UserDefault;
using Keys = game::SettingsKeys;

constexpr float kFrame = 1.0f / 60.0f;

// The roster pushed over a plain scene that stands in for the game scene, on the shipped assets, with an
// empty store in a folder of this process and an app state of its own.
class RosterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/skylarken-roster-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory() = pattern;
        engine::FileUtils::getInstance().setWritablePath(directory() + "/");
        engine::FileUtils::getInstance().setAssetsRoot(SKYLARKEN_SOURCE_DIR "/assets");
        engine::SdlImageCodec::install();
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + directory() + "'").c_str()); }
    static std::string& directory() {
        static std::string dir;
        return dir;
    }

    void SetUp() override {
        engine::SettingsStore& store = engine::SettingsStore::getInstance();
        while (!store.entries().empty())
            store.remove(store.entries().begin()->first);
        store.flush();
        engine::Language::setOverride("en");
        engine::Director::destroyInstance();
        director = engine::Director::getInstance();
        director->setDesignResolutionSize({1080.0f, 1920.0f}, engine::ResolutionPolicy::ShowAll);
        base = engine::Scene::create();
        director->runWithScene(base);
        director->step(0.0f);
    }
    void TearDown() override {
        engine::Director::destroyInstance();
        engine::NotificationCenter::destroyInstance();
        engine::Language::setOverride("");
    }

    // Builds the roster from the store as it is now and puts it on stage.
    HeroFamily* open() {
        engine::Scene* scene = HeroFamily::scene();
        family = dynamic_cast<HeroFamily*>(scene->getChildren().front());
        director->pushScene(scene);
        director->step(0.0f);
        return family;
    }
    bool rosterShowing() const { return director->getRunningScene() != base; }

    void frames(int count) {
        for (int i = 0; i < count; ++i)
            director->step(kFrame);
    }
    // The world point at the card's centre, moved by offset.
    static engine::Point centreOf(const HeroSprite* card, engine::Point offset = {}) {
        const engine::Size size = card->getContentSize();
        return card->convertToWorldSpace({size.width / 2.0f + offset.x, size.height / 2.0f + offset.y});
    }
    // Scrolls the list so the card stands in the middle of the view.
    void reveal(const HeroSprite* card) {
        engine::ScrollView* view = family->getScrollView();
        view->setContentOffset({0.0f, view->getViewSize().height / 2.0f - card->getPositionY()});
    }
    void down(engine::Point at) { director->getTouchDispatcher()->touchBegan(1, at); }
    void move(engine::Point at) { director->getTouchDispatcher()->touchMoved(1, at); }
    void up(engine::Point at) { director->getTouchDispatcher()->touchEnded(1, at); }
    void tap(engine::Point at) {
        down(at);
        frames(1);
        up(at);
    }
    // A tap on the card and the 0.2 s of press feedback before its decision.
    void press(const HeroSprite* card) {
        reveal(card);
        tap(centreOf(card));
        frames(14);
    }

    static void storeInt(const char* key, int value) { UserDefault::saveIntCf(key, value); }
    static void storeBool(const std::string& key, bool value) { UserDefault::saveBoolCf(key.c_str(), value); }
    static int storedInt(const char* key) { return UserDefault::getIntCfgByKey(key, -1); }
    static bool unlocked(int hero) {
        return UserDefault::getBoolCfgByKey(Keys::heroLock(hero).c_str(), false);
    }
    static bool marked(int hero) { return UserDefault::getBoolCfgByKey(Keys::heroNew(hero).c_str(), false); }

    engine::AutoreleasePool pool;
    game::AppState app;
    engine::Director* director = nullptr;
    engine::Scene* base = nullptr;
    HeroFamily* family = nullptr;
};

} // namespace rostertest

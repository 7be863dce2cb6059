#pragma once

#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDispatcher.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/progress/HeroFamily.h"
#include "game/progress/HeroSprite.h"
#include "tests/game/ScreenTestFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace rostertest {

using game::HeroFamily;
using game::HeroSprite;
using game::UserDefault;
using Keys = game::SettingsKeys;
using screentest::kFrame;

// The roster pushed over the screens' plain scene, which stands in for the game scene.
class RosterTest : public screentest::ScreenTest {
protected:
    using ScreenTest::tap;

    // Builds the roster from the store as it is now and puts it on stage.
    HeroFamily* open() {
        engine::Scene* roster = HeroFamily::scene();
        family = dynamic_cast<HeroFamily*>(roster->getChildren().front());
        director->pushScene(roster);
        director->step(0.0f);
        return family;
    }
    bool rosterShowing() const { return director->getRunningScene() != scene; }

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

    HeroFamily* family = nullptr;
};

} // namespace rostertest

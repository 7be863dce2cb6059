/*
 * Exercises the main menu: its layout, what each button starts, what blocks a press, its badges,
 * and its traffic with the server and the host. Tests open the menu over the shared hero, press
 * buttons or post notifications, let time pass, and read the shared state, the recorded
 * notifications and the recorded host calls. Answers from the host reach the menu as flags in the
 * shared state, which it picks up on a later frame while it is on the stage. The online tests add
 * a local stub server that records the requests.
 */
#include "game/menus/MainLayer.h"

#include "../ScreenTestFixture.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/api/HostEntries.h"
#include "game/app/NotificationNames.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/kit/Hero.h"
#include "game/kit/ScreenParts.h"
#include "game/menus/AboutLayer.h"
#include "game/online/PlayerInfoLayer.h"
#include "game/online/ShowLeiDaLayer.h"
#include "game/progress/HeroFamily.h"
#include "game/progress/HeroSprite.h"
#include "game/progress/TasksLayer.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using game::MainLayer;
using game::UserDefault;
using Keys = game::SettingsKeys;

// kVersusTag has to stay last. The overlap test skips the check for it and stores its box after
// all the others, so the permitted overlap with the play button is never compared.
constexpr int kAllButtons[] = {MainLayer::kExitTag,    MainLayer::kMoreTag,        MainLayer::kHelpTag,
                               MainLayer::kProfileTag, MainLayer::kAboutTag,       MainLayer::kSoundTag,
                               MainLayer::kRosterTag,  MainLayer::kTasksButtonTag, MainLayer::kRevengeTag,
                               MainLayer::kRaceTag,    MainLayer::kPlayTag,        MainLayer::kVersusTag};

class MainLayerTest : public screentest::ScreenTest {
protected:
    // The sheets are loaded once for the whole suite. Besides the idle and death pictures they
    // hold only heroes 1 and 2, so these are the heroes that the tests put on the stage.
    static void SetUpTestSuite() {
        ScreenTest::SetUpTestSuite();
        auto& cache = engine::SpriteFrameCache::getInstance();
        for (const char* sheet : {"hero/hero_1.plist", "hero/hero_2.plist", "hero/hero_d.plist",
                                  "hero/hero_d2.plist", "hero/hero_d3.plist", "hero/hero_d4.plist",
                                  "hero/hero_d5.plist", "hero/fail.plist", "hero/move_anim.plist"})
            cache.addSpriteFramesWithFile(sheet);
    }
    void SetUp() override {
        ScreenTest::SetUp();
        // A known hero and music switched on are the starting point that the hero and sound tests
        // count on.
        UserDefault::saveIntCf(Keys::USER_CURHERO, 1);
        UserDefault::saveBoolCf(Keys::KEY_MUSIC, true);
        recorder->listen({game::notify::kGamePlay, game::notify::kPvpInitInfo, game::notify::kExitAbout});
    }
    void TearDown() override {
        ScreenTest::TearDown();
        // The hero is a shared instance that would otherwise outlive the test and its scene.
        game::Hero::destroyInstance();
    }
    // Adds the hero only if it has no parent, so a test can open several menus in turn over the
    // same one. The host calls made while the menu is being built are cleared, and tests can then
    // compare the list with exactly what their presses caused.
    MainLayer* open() {
        game::Hero* hero = game::Hero::getInstance();
        if (hero->getParent() == nullptr) scene->addChild(hero, 1);
        MainLayer* menu = MainLayer::create();
        scene->addChild(menu, 100, 1000);
        frames(1);
        host.calls.clear();
        return menu;
    }
    // Buttons are children of the menu node, not of the layer. The tag has to exist, since the
    // result is used without a check.
    static engine::Node* button(const MainLayer* menu, int tag) {
        return menu->getChildByTag(MainLayer::kMenuTag)->getChildByTag(tag);
    }
    // Presses a button and lets its darkening and action run.
    void press(const MainLayer* menu, int tag, float after = 0.25f) {
        tap(button(menu, tag));
        seconds(after);
    }
    // Converts two opposite corners, so the position and scale of every parent are included. It
    // holds only for nodes that are not rotated.
    static engine::Rect worldBox(const engine::Node* node) {
        const engine::Size size = node->getContentSize();
        const engine::Point a = node->convertToWorldSpace({0, 0});
        const engine::Point b = node->convertToWorldSpace({size.width, size.height});
        return {a.x, a.y, b.x - a.x, b.y - a.y};
    }
    // The comparisons are strict, so boxes that merely share an edge do not overlap: 0 to 10 and
    // 10 to 20 are apart.
    static bool overlap(const engine::Rect& a, const engine::Rect& b) {
        return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
               b.getMinY() < a.getMaxY();
    }
    static std::string badgeText(const engine::Sprite* badge, int tag) {
        return static_cast<const engine::LabelBMFont*>(badge->getChildByTag(tag))->getString();
    }
    int posted(const std::string& name) const {
        int n = 0;
        for (const std::string& p : recorder->posted)
            n += p == name ? 1 : 0;
        return n;
    }
};

TEST_F(MainLayerTest, EveryButtonIsOnScreenAndNoneCoversAnother) {
    MainLayer* menu = open();
    std::vector<engine::Rect> boxes;
    for (int tag : kAllButtons) {
        SCOPED_TRACE(tag);
        const engine::Rect box = worldBox(button(menu, tag));
        // An empty box would pass the checks for position and overlap, so the width is tested
        // first.
        EXPECT_GT(box.size.width, 0.0f);
        EXPECT_GE(box.getMinX(), 0.0f);
        EXPECT_LE(box.getMaxX(), 1080.0f);
        EXPECT_GE(box.getMinY(), 0.0f);
        EXPECT_LE(box.getMaxY(), 1920.0f);
        // The two big buttons' pictures are a few points wider than the gap between their centres.
        if (tag != MainLayer::kVersusTag) {
            for (const engine::Rect& other : boxes)
                EXPECT_FALSE(overlap(box, other));
        }
        boxes.push_back(box);
    }
    EXPECT_GT(button(menu, MainLayer::kPlayTag)->getPositionX(), 540.0f);
    EXPECT_LT(button(menu, MainLayer::kVersusTag)->getPositionX(), 540.0f);
    const engine::Rect title = worldBox(menu->getChildByTag(MainLayer::kTitleTag));
    // The top edge of the title is 96 below the top of the screen, at 1824.
    EXPECT_FLOAT_EQ(title.getMaxY(), 1920.0f - 96.0f);
}

TEST_F(MainLayerTest, PlayAndVersusBob) {
    MainLayer* menu = open();
    // The heights are read one frame after the menu was built, when the movement may already have
    // begun; the tolerance of 0.5 allows for that.
    const float play = button(menu, MainLayer::kPlayTag)->getPositionY();
    const float versus = button(menu, MainLayer::kVersusTag)->getPositionY();
    seconds(2.0f);
    EXPECT_NEAR(button(menu, MainLayer::kPlayTag)->getPositionY(), play - 12.0f, 0.5f);
    EXPECT_NEAR(button(menu, MainLayer::kVersusTag)->getPositionY(), versus - 24.0f, 0.5f);
    // Five seconds in, the play button is at the same offset as at two, while the versus button is
    // back where it began. The two do not move in step.
    seconds(3.0f);
    EXPECT_NEAR(button(menu, MainLayer::kPlayTag)->getPositionY(), play - 12.0f, 0.5f);
    EXPECT_NEAR(button(menu, MainLayer::kVersusTag)->getPositionY(), versus, 0.5f);
}

TEST_F(MainLayerTest, PlayClearsTheScreenThenStartsOneRound) {
    MainLayer* menu = open();
    // Left over from another mode on purpose: starting a round has to clear it.
    state->bInPVP = true;
    tap(button(menu, MainLayer::kPlayTag));
    frames(2);
    tap(button(menu, MainLayer::kPlayTag)); // a second quick press only clicks
    seconds(0.2f);
    EXPECT_TRUE(state->bInOpenAnim);
    EXPECT_FALSE(state->bInHelp || state->bInPVP);
    EXPECT_TRUE(menu->isStarting());
    // The clearing animation runs between the action and the message. Roughly half a second after
    // the first tap nothing is posted yet, and 0.2 s later exactly one message is there in spite
    // of the second tap.
    seconds(0.3f);
    EXPECT_EQ(posted("notifa_game_play"), 0) << "0.4 s after the action";
    seconds(0.2f);
    EXPECT_EQ(posted("notifa_game_play"), 1);
    for (int tag : kAllButtons) {
        const engine::Rect box = worldBox(button(menu, tag));
        EXPECT_TRUE(box.getMaxX() <= 0.0f || box.getMinX() >= 1080.0f)
            << tag << " left the screen " << box.getMinX() << " " << box.getMaxX();
    }
    EXPECT_GE(worldBox(menu->getChildByTag(MainLayer::kTitleTag)).getMinY(), 1920.0f);
    // The button has left the screen and the start is done, so another tap at its place must not
    // start a second round.
    tap(button(menu, MainLayer::kPlayTag));
    seconds(1.0f);
    EXPECT_EQ(posted("notifa_game_play"), 1);
}

TEST_F(MainLayerTest, FirstStartRunsTheTutorialWithTheHeroHidden) {
    UserDefault::saveBoolCf(Keys::TAG_NEED_HELP, true);
    // While the tutorial is still needed, both buttons lead to it. Versus then posts the game
    // start and asks for no opponent; only iHelpFrom tells which button it was.
    for (int tag : {MainLayer::kPlayTag, MainLayer::kVersusTag}) {
        SCOPED_TRACE(tag);
        recorder->posted.clear();
        // The first pass leaves the hero hidden, so it is made visible again or the second pass
        // would prove nothing.
        game::Hero::getInstance()->setOpacity(255);
        MainLayer* menu = open();
        press(menu, tag, 0.7f);
        EXPECT_TRUE(state->bInHelp);
        EXPECT_EQ(state->iHelpFrom, tag == MainLayer::kPlayTag ? 1 : 2);
        EXPECT_EQ(game::Hero::getInstance()->getOpacity(), 0);
        EXPECT_EQ(recorder->posted, (std::vector<std::string>{"notifa_game_play"}));
        menu->removeFromParent();
    }
}

TEST_F(MainLayerTest, VersusAsksForAnOpponentAndAFailedRequestFreesTheButtons) {
    MainLayer* menu = open();
    press(menu, MainLayer::kVersusTag);
    EXPECT_EQ(recorder->posted, (std::vector<std::string>{"tag_pvp_initinfo"}));
    EXPECT_FALSE(state->bInOpenAnim);
    // The first request is still open, so this press must not send another.
    press(menu, MainLayer::kVersusTag);
    EXPECT_EQ(recorder->posted.size(), 1u) << "a start is under way";
    // A failed request releases the buttons; without it the menu would stay locked after the first
    // try.
    engine::NotificationCenter::getInstance()->postNotification(game::notify::kPvpInitFail);
    press(menu, MainLayer::kVersusTag);
    EXPECT_EQ(recorder->posted.size(), 2u);
}

TEST_F(MainLayerTest, HelpStartsTheTutorialAtOnceWithHeroOne) {
    // The help button starts the tutorial whether or not it is still due. Only when it is due does
    // iHelpFrom become 3, otherwise the 0 set here stays.
    for (bool needed : {false, true}) {
        SCOPED_TRACE(needed);
        UserDefault::saveBoolCf(Keys::TAG_NEED_HELP, needed);
        UserDefault::saveIntCf(Keys::USER_CURHERO, 2);
        state->iHelpFrom = 0;
        recorder->posted.clear();
        MainLayer* menu = open();
        // The first pass ends with hero 1 on the stage. The second menu has to put the stored hero
        // 2 back before the button changes it again.
        EXPECT_EQ(game::Hero::getInstance()->getIndex(), 2) << "entering shows the stored hero";
        EXPECT_EQ(game::Hero::getInstance()->getParent(), scene);
        press(menu, MainLayer::kHelpTag);
        EXPECT_EQ(recorder->posted, (std::vector<std::string>{"notifa_game_play"}));
        EXPECT_EQ(menu->getChildByTag(MainLayer::kTitleTag)->getNumberOfRunningActions(), 0u)
            << "no opening animation";
        EXPECT_TRUE(state->bInOpenAnim) << "the back key waits for the game scene to start the tutorial";
        EXPECT_TRUE(state->bInHelp);
        EXPECT_EQ(state->iHelpFrom, needed ? 3 : 0);
        EXPECT_EQ(game::Hero::getInstance()->getIndex(), 1);
        EXPECT_EQ(game::Hero::getInstance()->getParent(), scene);
        menu->removeFromParent();
    }
}

TEST_F(MainLayerTest, SoundSwitchesMusicAndEffectsTogether) {
    MainLayer* menu = open();
    auto* sound = static_cast<engine::MenuItemSprite*>(button(menu, MainLayer::kSoundTag));
    // SetUp leaves music on, so the first press turns it off. The default given to each read is
    // the opposite of the expected value, so a key that was never written fails the check.
    for (bool on : {false, true, false}) {
        press(menu, MainLayer::kSoundTag);
        EXPECT_EQ(UserDefault::getBoolCfgByKey(Keys::KEY_MUSIC, !on), on);
        EXPECT_EQ(UserDefault::getBoolCfgByKey(Keys::KEY_EFFECT, !on), on);
        EXPECT_EQ(static_cast<engine::Sprite*>(sound->getNormalImage())->getFrameName(),
                  on ? "index/img_btn_music.png" : "index/img_btn_music1.png");
    }
}

TEST_F(MainLayerTest, TheAboutBoxAndTheProfileSuspendTheButtonsUntilTheyClose) {
    MainLayer* menu = open();
    // Each box is opened twice in turn, to show that closing one leaves the menu fit to open
    // either again.
    for (const int tag :
         {MainLayer::kAboutTag, MainLayer::kProfileTag, MainLayer::kAboutTag, MainLayer::kProfileTag}) {
        SCOPED_TRACE(tag);
        press(menu, tag);
        // The box was added last and with the highest order, so it is the last child of the scene.
        auto* box = dynamic_cast<engine::Layer*>(scene->getChildren().back());
        ASSERT_NE(box, nullptr);
        if (tag == MainLayer::kAboutTag) {
            EXPECT_NE(dynamic_cast<game::AboutLayer*>(box), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<game::PlayerInfoLayer*>(box), nullptr);
            EXPECT_TRUE(state->bInInfo);
        }
        EXPECT_EQ(box->getZOrder(), 1000);
        EXPECT_FALSE(menu->isClickable());
        // Calls the handler directly, past the touch handling, so that the menu's own refusal is
        // tested and not just the box covering the button.
        menu->doMenu(button(menu, MainLayer::kMoreTag)); // even where the box does not cover it
        seconds(0.3f);
        EXPECT_TRUE(host.calls.empty());
        box->keyBackClicked();
        EXPECT_TRUE(menu->isClickable());
        EXPECT_FALSE(state->bInInfo);
    }
    // With the last box closed a normal press gets through, and it is the only call that the host
    // has seen.
    press(menu, MainLayer::kMoreTag);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"doReactive 2300"}));
}

// Race and revenge make the same host call, so the flags are the only record of which one asked.
// They decide later which page the host's answer opens.
TEST_F(MainLayerTest, HostButtonsSetTheModeAndAskTheHost) {
    const struct {
        int tag;
        const char* call;
        bool race, revenge;
    } cases[] = {{MainLayer::kRaceTag, "doReactive 251", true, false},
                 {MainLayer::kRevengeTag, "doReactive 251", false, true},
                 {MainLayer::kMoreTag, "doReactive 2300", false, false},
                 {MainLayer::kExitTag, "toQuitGame", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        state->bInVS = false;
        state->bInRevenge = false;
        // Starts as true to show that race and revenge clear it.
        state->bInPVP = true;
        MainLayer* menu = open();
        press(menu, c.tag);
        EXPECT_EQ(host.calls, (std::vector<std::string>{c.call}));
        if (c.race || c.revenge) {
            EXPECT_EQ(state->bInVS, c.race);
            EXPECT_EQ(state->bInRevenge, c.revenge);
            EXPECT_FALSE(state->bInPVP);
        }
        if (c.race) {
            EXPECT_EQ(state->iLeiDaFrom, 1);
        }
        // Asking the host is not a start: the menu stays on the screen and accepts the next press.
        EXPECT_FALSE(menu->isStarting());
        EXPECT_TRUE(menu->isClickArmed());
        menu->removeFromParent();
    }
}

TEST_F(MainLayerTest, TheTaskScreenOrTheRadarBlocksEveryPress) {
    MainLayer* menu = open();
    // Plain nodes are enough, because the block goes by tag and not by type. The task screen is
    // looked for on the scene and the radar on the menu itself.
    scene->addChild(engine::Node::create(), 1000, MainLayer::kTasksTag);
    press(menu, MainLayer::kMoreTag);
    scene->removeChildByTag(MainLayer::kTasksTag);
    menu->addChild(engine::Node::create(), 200, MainLayer::kRaceRadarTag);
    press(menu, MainLayer::kMoreTag);
    EXPECT_TRUE(host.calls.empty());
    menu->removeChildByTag(MainLayer::kRaceRadarTag);
    press(menu, MainLayer::kMoreTag);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"doReactive 2300"}));
}

TEST_F(MainLayerTest, TheHostsRaceTypeOpensTheRadarARetryReplacesItAndAMatchLeavesForTheIntro) {
    recorder->listen({game::notify::kPvpPlay});
    MainLayer* menu = open();
    state->iThemeIndex = 3;
    // The host's entry only leaves the race type in the shared state. The menu opens the radar on
    // the next frame.
    game::HostEntries::goLeiDaV(1);
    frames(1);
    engine::Node* radar = menu->getChildByTag(MainLayer::kRaceRadarTag);
    ASSERT_NE(dynamic_cast<game::ShowLeiDaLayer*>(radar), nullptr);
    EXPECT_EQ(radar->getZOrder(), game::ShowLeiDaLayer::kZ);
    EXPECT_EQ(state->iWorldRaceType.load(), 1);
    // The matchmaking warning's retry: a fresh radar in place of the old one.
    engine::NotificationCenter::getInstance()->postNotification(game::notify::kVsShowLeiDaMain);
    EXPECT_NE(menu->getChildByTag(MainLayer::kRaceRadarTag), radar);
    EXPECT_NE(menu->getChildByTag(MainLayer::kRaceRadarTag), nullptr);
    // Counting the tags rules out an old radar that is still there beside the new one.
    int radars = 0;
    for (engine::Node* child : menu->getChildren())
        radars += child->getTag() == MainLayer::kRaceRadarTag ? 1 : 0;
    EXPECT_EQ(radars, 1);
    // Set beforehand to show that a match clears it.
    state->bVSTimeOut = true;
    engine::NotificationCenter::getInstance()->postNotification(game::notify::kVsInitSuccess);
    EXPECT_EQ(menu->getChildByTag(MainLayer::kRaceRadarTag), nullptr);
    EXPECT_TRUE(state->bInVS);
    EXPECT_FALSE(state->bVSTimeOut);
    // The radar goes at once, but the intro message is held back: not yet posted after 0.3 s,
    // posted by 0.5 s.
    seconds(0.3f);
    EXPECT_TRUE(std::find(recorder->posted.begin(), recorder->posted.end(), "tag_pvp_play") ==
                recorder->posted.end());
    seconds(0.2f);
    EXPECT_TRUE(std::find(recorder->posted.begin(), recorder->posted.end(), "tag_pvp_play") !=
                recorder->posted.end());
}

TEST_F(MainLayerTest, TheTasksButtonOpensTheTaskScreenOnce) {
    MainLayer* menu = open();
    press(menu, MainLayer::kTasksButtonTag);
    // The task screen hangs on the scene, not on the menu, and opening it also tells the host.
    auto* tasks = dynamic_cast<game::TasksLayer*>(scene->getChildByTag(MainLayer::kTasksTag));
    ASSERT_NE(tasks, nullptr);
    EXPECT_EQ(tasks->getZOrder(), 1000);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"doReactive 2000"}));
    menu->doMenu(button(menu, MainLayer::kTasksButtonTag)); // under the screen: never a second one
    seconds(0.3f);
    int screens = 0;
    for (const engine::Node* child : scene->getChildren())
        screens += dynamic_cast<const game::TasksLayer*>(child) != nullptr ? 1 : 0;
    EXPECT_EQ(screens, 1);
}

TEST_F(MainLayerTest, NewHeroBadgeCountsDownAndGoesForGood) {
    {
        MainLayer* menu = open();
        // With no new hero the badge exists but is hidden. That differs from the state at the end
        // of the test, where it is gone and the getter returns null.
        EXPECT_FALSE(menu->getNewHeroBadge()->isVisible());
        EXPECT_FALSE(menu->getMsgBadge()->isVisible());
        EXPECT_FALSE(menu->getRaceBadge()->isVisible());
        menu->removeFromParent();
    }
    // Three flags out of the whole range give the text "3". The badge counts flags and does not
    // show hero numbers.
    for (int hero : {3, 7, 26})
        UserDefault::saveBoolCf(Keys::heroNew(hero).c_str(), true);
    MainLayer* menu = open();
    engine::Sprite* badge = menu->getNewHeroBadge();
    ASSERT_TRUE(badge->isVisible());
    EXPECT_EQ(badgeText(badge, MainLayer::kNewHeroLabelTag), "3");
    EXPECT_EQ(badge->getParent(), button(menu, MainLayer::kRosterTag));
    const std::size_t withBadge = button(menu, MainLayer::kRosterTag)->getChildrenCount();
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    UserDefault::saveBoolCf(Keys::heroNew(7).c_str(), false);
    center->postNotification(game::notify::kUpdateNewHero);
    EXPECT_EQ(badgeText(badge, MainLayer::kNewHeroLabelTag), "2");
    UserDefault::saveBoolCf(Keys::heroNew(3).c_str(), false);
    UserDefault::saveBoolCf(Keys::heroNew(26).c_str(), false);
    // At zero the badge is removed from its button, not just hidden. The local pointer must not be
    // used from here on, which is why the menu is asked again.
    center->postNotification(game::notify::kUpdateNewHero);
    EXPECT_EQ(menu->getNewHeroBadge(), nullptr);
    EXPECT_EQ(button(menu, MainLayer::kRosterTag)->getChildrenCount(), withBadge - 1);
    // A hero that becomes new later does not bring the badge back in this menu.
    UserDefault::saveBoolCf(Keys::heroNew(3).c_str(), true);
    center->postNotification(game::notify::kUpdateNewHero);
    EXPECT_EQ(menu->getNewHeroBadge(), nullptr);
}

TEST_F(MainLayerTest, TheRosterOpensAsItsOwnSceneAndItsChoiceTakesTheStage) {
    // The test sets this flag to true for a hero that it then goes on to choose.
    UserDefault::saveBoolCf(Keys::heroLock(2).c_str(), true);
    MainLayer* menu = open();
    press(menu, MainLayer::kRosterTag);
    // The roster is a scene of its own, so it is found through the director. The menu has left the
    // stage meanwhile, and its flag is off.
    auto* roster = dynamic_cast<game::HeroFamily*>(director->getRunningScene()->getChildren().front());
    ASSERT_NE(roster, nullptr);
    EXPECT_FALSE(state->bInMain);

    // Cards are not in the order of the hero numbers: the one at index 7 shows hero 2.
    game::HeroSprite* card = roster->getCard(7);
    ASSERT_EQ(card->getHeroNumber(), 2);
    // Scrolls the card to the middle of the view so that the tap hits it. With a view 1000 high
    // and a card at 300 the offset is 200, which shows the card at 500.
    roster->getScrollView()->setContentOffset(
        {0, roster->getScrollView()->getViewSize().height / 2 - card->getPositionY()});
    tap(card);
    seconds(0.3f);
    // Choosing a hero closes the roster. The old scene runs again, and the stored number and the
    // hero on the stage both follow the choice.
    EXPECT_EQ(director->getRunningScene(), scene);
    EXPECT_TRUE(state->bInMain);
    EXPECT_EQ(UserDefault::getIntCfgByKey(Keys::USER_CURHERO, 0), 2);
    EXPECT_EQ(game::Hero::getInstance()->getIndex(), 2);
    EXPECT_EQ(game::Hero::getInstance()->getParent(), scene);
}

TEST_F(MainLayerTest, TheMenuFlagIsSetWhileItIsOnTheStage) {
    state->bInMain = false;
    MainLayer* menu = open();
    EXPECT_TRUE(state->bInMain);
    // The menu claims the touch without looking at it, so null arguments are fine here.
    EXPECT_TRUE(menu->ccTouchBegan(nullptr, nullptr));
    menu->removeFromParent();
    EXPECT_FALSE(state->bInMain);
}

// ---- server polls and the host's answers ----

class MainLayerOnlineTest : public MainLayerTest {
protected:
    // Both ids appear in the request addresses and are set before a menu is built, because
    // building it already sends the polls. A stored "-1" means that no report is waiting.
    void SetUp() override {
        MainLayerTest::SetUp();
        host.udid = "dev-1";
        host.appKey = "key-1";
        UserDefault::saveDataByKeyValue(Keys::KEY_TIJIAO, "-1");
        recorder->listen({game::notify::kRevengeInitInfo});
    }
    // The menu with both polls answered.
    MainLayer* openSettled() {
        MainLayer* menu = open();
        settleRequests();
        return menu;
    }
    // Requests the menu sent since the last call.
    std::vector<std::string> sent() {
        const std::vector<std::string> all = server.targets();
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
        seen_ = all.size();
        return fresh;
    }
    // A full address on the stub server, as the game stores it when a report could not be
    // delivered.
    std::string pendingUrl() const {
        return server.base() + "/quillnest/enemy.php?id=dev-1&game=key-1&level=3";
    }
    static std::string stored() { return UserDefault::getStrCfgByKey(Keys::KEY_TIJIAO); }

    // The two polls give their parameters in opposite order. The tests compare the whole text, so
    // the order matters.
    const std::string kMessagePoll = "/quillnest/notify.php?id=dev-1&game=key-1";
    const std::string kRacePoll = "/quillnest/worldrace/notify.php?game=key-1&id=dev-1";

private:
    std::size_t seen_ = 0;
};

TEST_F(MainLayerOnlineTest, BuildingTheMenuPollsBothBadgesAndOnlyNotifyOneLightsOne) {
    // A value of 2 leaves the badge dark, while the upper-case key with 1 lights the other: the
    // name is read without regard to case and only 1 counts.
    server.answer("/quillnest/notify.php", 200, "{\"notify\":2}");
    server.answer("/quillnest/worldrace/notify.php", 200, "{\"NOTIFY\":1}");
    MainLayer* menu = openSettled();
    EXPECT_EQ(sent(), (std::vector<std::string>{kMessagePoll, kRacePoll}));
    EXPECT_FALSE(menu->getMsgBadge()->isVisible());
    EXPECT_TRUE(menu->getRaceBadge()->isVisible());
    EXPECT_EQ(badgeText(menu->getRaceBadge(), MainLayer::kRaceLabelTag), "!");

    // Asked again: the world race first; a failed poll leaves its badge as it was.
    server.answer("/quillnest/notify.php", 200, "{\"notify\":1}");
    // The body says 0, which would put the badge out if it were read. The status of 500 has to
    // win, so the badge stays lit.
    server.answer("/quillnest/worldrace/notify.php", 500, "{\"notify\":0}");
    engine::NotificationCenter::getInstance()->postNotification(game::notify::kUpdateCheckMsg);
    settleRequests();
    EXPECT_EQ(sent(), (std::vector<std::string>{kRacePoll, kMessagePoll}));
    EXPECT_TRUE(menu->getMsgBadge()->isVisible());
    EXPECT_TRUE(menu->getRaceBadge()->isVisible());

    server.answer("/quillnest/worldrace/notify.php", 200, "{\"notify\":0}");
    // This flag asks for the world race alone; the message badge is neither polled nor changed.
    state->bCheckVsMsg = true;
    frames(1);
    settleRequests();
    EXPECT_EQ(sent(), (std::vector<std::string>{kRacePoll}));
    EXPECT_FALSE(menu->getRaceBadge()->isVisible());
    EXPECT_TRUE(menu->getMsgBadge()->isVisible());
}

TEST_F(MainLayerOnlineTest, ARevengeRequestGoesFirstAndTheMessagePollWaitsAFrame) {
    openSettled();
    sent();
    // Both requests are raised together and the menu serves one per frame. The revenge message is
    // posted on the first and the poll goes out on the second; neither is lost or repeated.
    state->bGoRevengeMain = true;
    state->bUpdateMessageTag = true;
    frames(1);
    EXPECT_EQ(posted(game::notify::kRevengeInitInfo), 1);
    EXPECT_TRUE(state->bUpdateMessageTag);
    frames(1);
    EXPECT_FALSE(state->bUpdateMessageTag);
    settleRequests();
    EXPECT_EQ(sent(), (std::vector<std::string>{kMessagePoll}));
    EXPECT_EQ(posted(game::notify::kRevengeInitInfo), 1);
}

TEST_F(MainLayerOnlineTest, TheHostsAnswerOpensThePageOfTheModeThatAsked) {
    UserDefault::saveIntCf(Keys::USERDATA_BIAONUM, 37);
    // The path is the common start of both polls, so this one answer lights both badges.
    server.answer("/quillnest/", 200, "{\"notify\":1}");
    MainLayer* menu = openSettled();
    sent();
    struct Row {
        const char* mode;
        bool arg;
        std::vector<std::string> calls;
        bool msgBadge;
        bool raceBadge;
    };
    // Only the race mode looks at the host's yes or no: a no shows a toast and keeps the badge, a
    // yes opens the page with the stored 37. Revenge opens its page either way. With no mode set
    // the answer is used up without any effect.
    const Row rows[] = {
        {"race",
         false,
         {"doReactiveToast No network connection. Check your connection to join the world race"},
         true,
         true},
        {"race", true, {"doOpenMessageVS 37 0"}, true, false},
        {"revenge", false, {"doOpenMessage 0"}, false, true},
        {"revenge", true, {"doOpenMessage 0"}, false, true},
        {"none", true, {}, true, true},
        {"none", false, {}, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + (row.arg ? " 1" : " 0"));
        // Both badges are lit again for each row, so a dark one is the work of that row.
        menu->getMsgBadge()->setVisible(true);
        menu->getRaceBadge()->setVisible(true);
        state->bInVS = std::string(row.mode) == "race";
        state->bInRevenge = std::string(row.mode) == "revenge";
        host.calls.clear();
        state->bGameMsgBoxArg = row.arg;
        state->bOpenGameMsgBox = true;
        frames(1);
        EXPECT_FALSE(state->bOpenGameMsgBox);
        EXPECT_EQ(host.calls, row.calls);
        EXPECT_EQ(menu->getMsgBadge()->isVisible(), row.msgBadge);
        EXPECT_EQ(menu->getRaceBadge()->isVisible(), row.raceBadge);
    }
    settleRequests();
    // With no report stored, opening a page sends nothing to the server.
    EXPECT_TRUE(sent().empty());
}

// Takes one stored report through failure, the host's no, success and final refusal. The stored
// value shows whether the report is kept or settled, and the count of page calls shows when the
// page opens.
TEST_F(MainLayerOnlineTest, APendingReportIsSentBeforeTheMessagePageOpens) {
    MainLayer* menu = openSettled();
    sent();
    state->bInRevenge = true;
    menu->getMsgBadge()->setVisible(true);

    // A failed resend keeps the report and opens nothing, but the player is told.
    UserDefault::saveDataByKeyValue(Keys::KEY_TIJIAO, pendingUrl().c_str());
    server.answer("/quillnest/enemy.php", 500, "{}");
    host.calls.clear();
    state->bGameMsgBoxArg = true;
    state->bOpenGameMsgBox = true;
    frames(1);
    settleRequests();
    // Twice the half second that a successful resend waits, so a page that was only late would
    // show up here.
    seconds(1.0f);
    EXPECT_EQ(sent(), (std::vector<std::string>{"/quillnest/enemy.php?id=dev-1&game=key-1&level=3"}));
    EXPECT_EQ(stored(), pendingUrl());
    EXPECT_EQ(count("doOpenMessage 0"), 0);
    EXPECT_EQ(count("doReactiveToast " + game::ScreenParts::text("pklianwan")), 1);
    EXPECT_TRUE(menu->getMsgBadge()->isVisible());

    // The host's "no" opens the page at once and sends nothing, even with a report pending.
    state->bGameMsgBoxArg = false;
    state->bOpenGameMsgBox = true;
    frames(1);
    EXPECT_EQ(count("doOpenMessage 0"), 1);
    EXPECT_EQ(stored(), pendingUrl());
    // Opening the page on the host's no has put the badge out. It is lit again so that the next
    // stage can show it going dark.
    menu->getMsgBadge()->setVisible(true);
    host.calls.clear();

    // Acknowledged: settled at once, the page half a second later.
    server.answer("/quillnest/enemy.php", 200, "{\"ok\":1}");
    state->bGameMsgBoxArg = true;
    state->bOpenGameMsgBox = true;
    frames(1);
    settleRequests();
    EXPECT_EQ(stored(), "-1");
    EXPECT_EQ(count("doOpenMessage 0"), 0);
    // Just over the half second between the acknowledgement and the page.
    seconds(0.55f);
    EXPECT_EQ(count("doOpenMessage 0"), 1);
    EXPECT_FALSE(menu->getMsgBadge()->isVisible());
    EXPECT_EQ(sent(), (std::vector<std::string>{"/quillnest/enemy.php?id=dev-1&game=key-1&level=3"}));

    // Refused for good (an unknown record): dropped, told once, and the page opens all the same.
    UserDefault::saveDataByKeyValue(Keys::KEY_TIJIAO, pendingUrl().c_str());
    server.answer("/quillnest/enemy.php", 404, "{}");
    host.calls.clear();
    // The argument is still true from the stage before, so raising the flag alone repeats the
    // host's yes.
    state->bOpenGameMsgBox = true;
    frames(1);
    settleRequests();
    EXPECT_EQ(stored(), "-1");
    EXPECT_EQ(count("doReactiveToast " + game::ScreenParts::text("report_rejected")), 1);
    seconds(0.55f);
    EXPECT_EQ(count("doOpenMessage 0"), 1);
    // The next press opens the page at once, sending nothing.
    state->bOpenGameMsgBox = true;
    frames(1);
    EXPECT_EQ(count("doOpenMessage 0"), 2);
    EXPECT_EQ(count("doReactiveToast " + game::ScreenParts::text("report_rejected")), 1);
    // Covers both presses since the list was last read: the refused report went out once and the
    // second press added nothing.
    EXPECT_EQ(sent().size(), 1u);
}

// The stored address comes from a file; one that points anywhere else is never sent.
TEST_F(MainLayerOnlineTest, APendingReportForAnotherHostIsDroppedNotSent) {
    openSettled();
    sent();
    state->bInRevenge = true;
    // A second stub takes the place of the other host. The path is the one the menu's own reports
    // use, so it is the address in front that has to make the difference.
    testsupport::LoopbackStub elsewhere;
    const std::string foreign = elsewhere.base() + "/quillnest/enemy.php?id=dev-1&game=key-1";
    UserDefault::saveDataByKeyValue(Keys::KEY_TIJIAO, foreign.c_str());
    host.calls.clear();
    state->bGameMsgBoxArg = true;
    state->bOpenGameMsgBox = true;
    frames(1);
    settleRequests();
    EXPECT_TRUE(elsewhere.targets().empty());
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(stored(), "-1");
    // With the report dropped there is nothing to wait for, so the page opens on the same frame
    // and no toast is shown.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"doOpenMessage 0"}));
}

TEST_F(MainLayerOnlineTest, AMenuOffTheStageTakesNoAnswersButStillGetsItsReplies) {
    server.answer("/quillnest/worldrace/notify.php", 200, "{\"notify\":1}");
    MainLayer* menu = open();
    // Removal takes away the scene's reference. This one keeps the menu alive to receive the
    // replies to the polls it sent while being built.
    engine::RefPtr<MainLayer> keep(menu);
    menu->removeFromParent();
    settleRequests();
    EXPECT_TRUE(menu->getRaceBadge()->isVisible());
    // The flags are read only by a menu on the stage, so this one stays up, while the reply above
    // still lit the badge.
    state->bCheckVsMsg = true;
    frames(2);
    EXPECT_TRUE(state->bCheckVsMsg) << "waits for the next menu";
}

} // namespace

/*
 * Opens the hero roster over a prepared store and task index and checks what it shows and what it
 * writes back. Unlocks are compared twice, once as the cards on screen and once as the stored
 * flags, because the two can differ. Further tests work out the grid and scroll position from the
 * card's frame size, follow the coin count through its notification, and close the roster by each
 * way out. Stored values and the task index have to be set before the roster opens, since it
 * applies them while it is being built.
 */
#include "game/progress/HeroFamily.h"

#include "RosterFixture.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Menu.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/app/HeroRoster.h"
#include "game/app/NotificationNames.h"
#include "game/progress/TaskChain.h"

#include <algorithm>
#include <set>
#include <vector>

namespace rostertest {
namespace {

using game::HeroRoster;

// Collects hero numbers, not rows, so the result compares directly with the sets in the cases. A
// row without a card is left out and so counts as not locked, which makes the comparison fail if
// that hero should be locked.
std::set<int> lockedHeroes(const HeroFamily* roster) {
    std::set<int> locked;
    for (int row = 0; row < HeroRoster::kHeroCount; ++row) {
        const HeroSprite* card = roster->getCard(row);
        if (card != nullptr && card->isLocked()) locked.insert(card->getHeroNumber());
    }
    return locked;
}

// The complement of the open set over the roster table, so a case needs to name only the heroes it
// expects open.
std::set<int> allHeroesBut(const std::set<int>& open) {
    std::set<int> locked;
    for (const HeroRoster::Row& row : HeroRoster::rows())
        if (open.count(row.hero) == 0) locked.insert(row.hero);
    return locked;
}

// The button is looked for inside the roster's menus, and its own centre is turned into a world
// point that can be tapped. ADD_FAILURE is used because FAIL cannot stand in a function that
// returns a value; the test is marked failed and goes on with the point (0, 0).
engine::Point backButtonCentre(const HeroFamily* roster) {
    for (engine::Node* child : roster->getChildren()) {
        if (dynamic_cast<engine::Menu*>(child) == nullptr) continue;
        if (const engine::Node* item = child->getChildByTag(HeroFamily::kBackButtonTag)) {
            const engine::Size size = item->getContentSize();
            return item->convertToWorldSpace({size.width / 2, size.height / 2});
        }
    }
    ADD_FAILURE() << "no back button";
    return {};
}

// Shown and stored state are kept apart on purpose: hero 1 is open in each case, yet its
// hero_lock_ flag is never expected to be set.
struct UnlockCase {
    const char* name;
    int level;                 // stored key_hero_lv, 0 for none
    int taskIndex;             // app state
    std::vector<int> stored;   // hero_lock_%d stored true before the roster opens
    std::set<int> open;        // heroes shown unlocked
    std::set<int> newlyStored; // hero_lock_%d the roster writes
};

TEST_F(RosterTest, BuildingTheRosterUnlocksWhatTheLevelAndTheTaskIndexEarned) {
    // The cases sit on both sides of the thresholds. A level hero opens on reaching its level, as
    // hero 26 does at 10, while a task hero opens only once the index is past its number: hero 14
    // stays locked at 10 and opens at 11.
    const UnlockCase cases[] = {
        {"fresh store", 0, 0, {}, {1}, {}},
        {"level 9 is one short of hero 26", 9, 0, {}, {1}, {}},
        {"level 30 without the result screen's unlocks", 30, 0, {}, {1, 26, 9, 24}, {26, 9, 24}},
        {"level 100 opens every level hero",
         100,
         0,
         {},
         {1, 26, 9, 24, 10, 27, 13, 28, 11, 21, 12},
         {26, 9, 24, 10, 27, 13, 28, 11, 21, 12}},
        {"index 10 and hero 14 still locked in the store", 1, 10, {}, {1}, {}},
        {"index 11 passes hero 14's threshold", 1, 11, {}, {1, 14}, {14}},
        {"index 100 passes all but hero 18", 1, 100, {}, {1, 14, 15, 16, 17}, {14, 15, 16, 17}},
        {"stored unlocks stay", 1, 0, {19, 8, 12}, {1, 19, 8, 12}, {}},
    };
    for (const UnlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework sets the fixture up once per test, so each case rebuilds it by hand;
        // otherwise flags stored by one case would leak into the next.
        TearDown();
        SetUp();
        if (c.level > 0) storeInt(Keys::KEY_HERO_LV, c.level);
        state->iTaskIndex = c.taskIndex;
        for (int hero : c.stored)
            storeBool(Keys::heroLock(hero), true);
        HeroFamily* roster = open();
        EXPECT_EQ(lockedHeroes(roster), allHeroesBut(c.open));
        for (const HeroRoster::Row& row : HeroRoster::rows()) {
            const bool expected = c.newlyStored.count(row.hero) != 0 ||
                                  std::find(c.stored.begin(), c.stored.end(), row.hero) != c.stored.end();
            EXPECT_EQ(unlocked(row.hero), expected) << "hero_lock_" << row.hero;
            // The roster's own unlocks never mark a hero new.
            EXPECT_FALSE(marked(row.hero)) << "hero_new_" << row.hero;
        }
    }
}

TEST_F(RosterTest, ReachingTaskIndexTenShowsHeroFourteenUnlockedWithItsBadge) {
    // The task chain's advance from index 9 to 10.
    state->iTaskIndex = 9;
    // The unlock has to come from this call. At index 10 the roster itself leaves hero 14 locked,
    // as the cases above show, so the open card and its badge prove that the flags were already
    // stored when the roster opened.
    game::TaskChain::initNextTask(*state);
    ASSERT_EQ(state->iTaskIndex, 10);
    HeroFamily* roster = open();
    const HeroSprite* card = roster->getCard(1);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getHeroNumber(), 14);
    EXPECT_FALSE(card->isLocked());
    EXPECT_EQ(card->getFrameName(), HeroSprite::kUnlockedFrame);
    ASSERT_NE(card->getNewBadge(), nullptr);
    EXPECT_EQ(card->getNewBadge()->getFrameName(), HeroSprite::kNewBadgePicture);
    // The badge sits in the card's upper right corner.
    const engine::Size badge = card->getNewBadge()->getContentSize();
    EXPECT_FLOAT_EQ(card->getNewBadge()->getPositionX(), card->getContentSize().width - badge.width / 2);
    EXPECT_FLOAT_EQ(card->getNewBadge()->getPositionY(), card->getContentSize().height - badge.height / 2);
    EXPECT_EQ(roster->getCard(0)->getNewBadge(), nullptr);
}

TEST_F(RosterTest, CardsStandInTwoColumnsAtTheRowPitchWithTheTopShowingFirst) {
    HeroFamily* roster = open();
    engine::SpriteFrame* frame =
        engine::SpriteFrameCache::getInstance().getSpriteFrameByName(HeroSprite::kUnlockedFrame);
    ASSERT_NE(frame, nullptr);
    // One line takes the card's untrimmed height plus a gap of 25, and 14 lines of two have room
    // for 28 cards.
    const float pitch = frame->getOriginalSize().height + 25.0f;
    const float content = 14 * pitch;
    engine::ScrollView* view = roster->getScrollView();
    EXPECT_FLOAT_EQ(view->getContentSizeOfContainer().height, content);
    EXPECT_FLOAT_EQ(view->getContentSizeOfContainer().width, 1080.0f);

    const engine::Node* bar = roster->getChildByTag(HeroFamily::kTitleBarTag);
    ASSERT_NE(bar, nullptr);
    const float barHeight = bar->getContentSize().height;
    // The view fills the window below the title bar less a margin of 30; a bar 150 high would
    // leave 1920 - 150 - 30 = 1740.
    const float viewHeight = (1920.0f - barHeight / 2) - barHeight / 2 - 30.0f;
    EXPECT_FLOAT_EQ(view->getViewSize().height, viewHeight);
    // The offset is negative when the content is taller than the view. It pulls the content down
    // until its top edge meets the view's top; an offset of 0 would show the last rows first.
    EXPECT_FLOAT_EQ(view->getContentOffset().y, viewHeight - content);

    for (int p = 0; p < HeroRoster::kHeroCount; ++p) {
        SCOPED_TRACE(p);
        const HeroSprite* card = roster->getCard(p);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->getHeroNumber(), HeroRoster::rows()[static_cast<std::size_t>(p)].hero);
        const int cardRow = p / 2; // two cards a row
        // Heights count up from the bottom, so the first line has the largest y. With a pitch of
        // 300 the content is 4200 high and the first two lines are centred at 4050 and 3750.
        const float y = content - pitch * (static_cast<float>(cardRow) + 0.5f);
        EXPECT_FLOAT_EQ(card->getPositionY(), y);
        // Left cards are anchored by their right edge at 520 and right cards by their left edge at
        // 560, so the gap of 40 holds for any card width.
        if (p % 2 == 0) {
            EXPECT_EQ(card->getAnchorPoint(), (engine::Point{1.0f, 0.5f}));
            EXPECT_FLOAT_EQ(card->getPositionX(), 540.0f - 20.0f);
        } else {
            EXPECT_EQ(card->getAnchorPoint(), (engine::Point{0.0f, 0.5f}));
            EXPECT_FLOAT_EQ(card->getPositionX(), 540.0f + 20.0f);
        }
    }
    // Hero 1 left of the centre and hero 14 right of it, on the top line, wholly inside the view.
    const engine::Rect view_ = view->getViewRectInWorld();
    for (int p : {0, 1}) {
        const engine::Rect card =
            roster->getCard(p)->getParent()->nodeToWorldTransform().apply(roster->getCard(p)->boundingBox());
        // Two opposite corners are enough, because both rectangles are upright.
        EXPECT_TRUE(view_.containsPoint({card.getMinX(), card.getMaxY()}) &&
                    view_.containsPoint({card.getMaxX(), card.getMinY()}));
        EXPECT_EQ(p == 0, card.getMaxX() < 540.0f);
    }
}

TEST_F(RosterTest, TitleBarShowsTheStoredLevelAndCoins) {
    storeInt(Keys::KEY_HERO_LV, 7);
    storeInt(Keys::USERDATA_BIAONUM, 321);
    HeroFamily* roster = open();
    EXPECT_EQ(roster->getCoinCount(), 321);
    EXPECT_EQ(roster->getCoinLabel()->getString(), "321");
    bool levelShown = false;
    for (engine::Node* child : roster->getChildren()) {
        if (auto* label = dynamic_cast<engine::LabelBMFont*>(child))
            levelShown |= label->getString() == "Lv.7";
    }
    EXPECT_TRUE(levelShown);

    // Whoever changes the coins tells the roster, which reads them back from the store.
    storeInt(Keys::USERDATA_BIAONUM, 12);
    engine::NotificationCenter::getInstance()->postNotification(game::notify::kUpdateBiao);
    EXPECT_EQ(roster->getCoinCount(), 12);
    EXPECT_EQ(roster->getCoinLabel()->getString(), "12");
}

TEST_F(RosterTest, BackButtonAndBackKeyCloseTheRosterOnce) {
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "back button" : "back key");
        TearDown();
        SetUp();
        HeroFamily* roster = open();
        ASSERT_TRUE(rosterShowing());
        if (way == 0) {
            tap(backButtonCentre(roster));
        } else {
            roster->keyBackClicked();
        }
        // A second close in the same visit must not pop the game scene as well.
        roster->close();
        frames(1);
        EXPECT_FALSE(rosterShowing());
        // One scene left and a director still running show that the second close took nothing more
        // off the stack.
        EXPECT_EQ(director->getSceneCount(), 1u);
        EXPECT_FALSE(director->hasEnded());
    }
}

TEST_F(RosterTest, ObserversGoWithTheRoster) {
    open();
    director->popScene();
    // These frames give the popped scene time to be released, so that the posts below come after
    // the roster has gone.
    frames(2);
    // The roster is gone; a post still reaching it would touch freed memory (caught by the sanitizers).
    engine::NotificationCenter::getInstance()->postNotification(game::notify::kUpdateBiao);
    engine::NotificationCenter::getInstance()->postNotification(game::notify::kShowTasks);
    SUCCEED();
}

} // namespace
} // namespace rostertest

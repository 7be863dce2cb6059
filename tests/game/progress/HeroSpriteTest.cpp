/*
 * Taps the roster's cards and checks what follows for each kind of hero: coin heroes are bought,
 * level heroes explain themselves in a toast, task heroes open the task screen, and unlocked
 * heroes are chosen and close the roster. A tap is not decided at once but some frames later, so
 * the tests step frames by exact counts and look at the card, the store and the notifications in
 * between. Others check the captions in three languages, measuring the padlock from the card's own
 * picture, and the line between a tap and a scroll.
 */
#include "game/progress/HeroSprite.h"

#include "RosterFixture.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/app/NotificationNames.h"
#include "game/progress/TasksLayer.h"

#include <algorithm>
#include <string>
#include <vector>

namespace rostertest {
namespace {

// Counts the posts of one notification while it lives.
class PostCounter : public engine::Ref {
public:
    // The callback holds a bare pointer to this object, so the destructor has to take the observer
    // away before the object goes. Posts sent before construction are not counted, which is why
    // the tests create the counter after opening the roster.
    explicit PostCounter(const char* name) {
        engine::NotificationCenter::getInstance()->addObserver(
            this, [this](engine::Ref*) { ++count; }, name);
    }
    ~PostCounter() override { engine::NotificationCenter::getInstance()->removeAllObservers(this); }
    int count = 0;
};

// Rows of the roster table used below.
constexpr int kHero1 = 0;
// These are positions in the table, not hero numbers. With two cards a line, row 1 is the right
// card of the top line, and row 6 is the left card of the fourth line, since 6 / 2 = 3 and 6 % 2 =
// 0.
constexpr int kHero14 = 1;
constexpr int kHero19 = 6;
constexpr int kHero2 = 7;
constexpr int kHero26 = 18;
constexpr int kHero24 = 20;

// A toast's text is recognised by its z-order of 200 among the roster's direct children, so the
// title bar's labels are not mistaken for it. A changed z-order there has to be followed here.
std::vector<const engine::LabelBMFont*> toastLabels(const HeroFamily* roster) {
    std::vector<const engine::LabelBMFont*> labels;
    for (engine::Node* child : roster->getChildren()) {
        if (child->getZOrder() != 200) continue;
        if (auto* label = dynamic_cast<engine::LabelBMFont*>(child)) labels.push_back(label);
    }
    return labels;
}

// The panel lies one step under the text, at 199. Its picture is compared too, so that another
// sprite at that depth does not pass for it.
const engine::Node* toastBack(const HeroFamily* roster) {
    for (engine::Node* child : roster->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child);
        if (sprite && child->getZOrder() == 199 && sprite->getFrameName() == HeroSprite::kToastPicture)
            return child;
    }
    return nullptr;
}

bool hasToastBack(const HeroFamily* roster) {
    return toastBack(roster) != nullptr;
}

TEST_F(RosterTest, LockedCardShowsItsConditionBesideASilhouette) {
    HeroFamily* roster = open();
    struct Case {
        int row;
        std::vector<std::string> captions;
    };
    // One hero of each locked kind: hero 14 by tasks, hero 19 by coins and hero 26 by level.
    // Captions are compared in the order of the card's children, so the number must come before
    // the word.
    const Case cases[] = {{kHero14, {"10", "Tasks"}}, {kHero19, {"25"}}, {kHero26, {"Lv.10"}}};
    for (const Case& c : cases) {
        const HeroSprite* card = roster->getCard(c.row);
        SCOPED_TRACE(card->getHeroNumber());
        EXPECT_TRUE(card->isLocked());
        EXPECT_EQ(card->getFrameName(), HeroSprite::kLockedFrame);
        EXPECT_EQ(card->getHero()->getBlendMode(), engine::BlendMode::Silhouette);
        // On a locked card the figure moves left to make room for the condition. On a card 400
        // wide the figure stands at 150 and the captions at 300; an unlocked card has its figure
        // at 200.
        EXPECT_FLOAT_EQ(card->getHero()->getPositionX(), 3 * card->getContentSize().width / 8);
        std::vector<std::string> captions;
        for (engine::Node* child : card->getChildren()) {
            if (auto* label = dynamic_cast<engine::LabelBMFont*>(child)) {
                captions.push_back(label->getString());
                EXPECT_FLOAT_EQ(label->getPositionX(), 0.75f * card->getContentSize().width);
            }
        }
        EXPECT_EQ(captions, c.captions);
    }
    const HeroSprite* coinCard = roster->getCard(kHero19);
    EXPECT_NE(coinCard->getChildByTag(HeroSprite::kPriceTag), nullptr);
    EXPECT_NE(coinCard->getChildByTag(HeroSprite::kCoinIconTag), nullptr);

    const HeroSprite* free = roster->getCard(kHero1);
    EXPECT_FALSE(free->isLocked());
    EXPECT_EQ(free->getHero()->getBlendMode(), engine::BlendMode::Normal);
    EXPECT_FLOAT_EQ(free->getHero()->getPositionX(), free->getContentSize().width / 2);
    // The figure idles through its eight frames.
    frames(20);
    // rfind with position 0 can match only at the start, so a result of 0 means that the name
    // begins with this prefix.
    EXPECT_EQ(free->getHero()->getFrameName().rfind("hero_d_1_", 0), 0u);
    EXPECT_NE(free->getHero()->getFrameName(), "hero_d_1_0.png");
}

TEST_F(RosterTest, LockedCardsKeepTheirConditionInsideTheCardInEveryLanguage) {
    for (const char* code : {"zh", "ja", "en"}) {
        SCOPED_TRACE(code);
        // The language is set before the roster opens, so that the cards are built with its texts.
        engine::Language::setOverride(code);
        HeroFamily* roster = open();
        for (int row = 0; row < game::HeroRoster::kHeroCount; ++row) {
            const HeroSprite* card = roster->getCard(row);
            const float width = card->getContentSize().width;
            for (engine::Node* child : card->getChildren()) {
                auto* label = dynamic_cast<engine::LabelBMFont*>(child);
                if (label == nullptr) continue;
                SCOPED_TRACE(label->getString());
                // The content size does not include the label's own scale, so the width on the
                // card is worked out here. A label 200 wide at scale 0.5, standing at 300 with its
                // anchor in the middle, covers 250 to 350.
                const float shown = label->getContentSize().width * label->getScaleX();
                const float left = label->getPositionX() - shown * label->getAnchorPoint().x;
                EXPECT_GE(left, 0.0f);
                EXPECT_LE(left + shown, width);
            }
        }
    }
}

// The padlock drawn into the locked card's art, in the card's own space: the box of its dark outline,
// the only dark pixels inside the card's rim.
engine::Rect padlockBox() {
    engine::SpriteFrame* frame =
        engine::SpriteFrameCache::getInstance().getSpriteFrameByName(HeroSprite::kLockedFrame);
    // An empty box stands for each failure here, and the caller's check on its width turns that
    // into a failed test. A frame stored rotated is refused because the sums below take picture
    // columns for card columns.
    if (frame == nullptr || frame->isRotated()) return {};
    engine::Image page;
    if (!page.initWithImageFile(frame->getTexture()->getPath())) return {};
    const engine::Rect rect = frame->getRect();
    const engine::Size original = frame->getOriginalSize();
    // The frame's picture may have its empty edges trimmed, so its place in the full card has to
    // be restored. With an original width of 400, a trimmed width of 380 and an offset of 3, the
    // left edge is 20 / 2 + 3 = 13.
    const float left = (original.width - rect.size.width) / 2 + frame->getOffset().x;
    const float bottom = (original.height - rect.size.height) / 2 + frame->getOffset().y;
    constexpr int kRim = 24; // the card's outline, its rounded corners and its shadow
    constexpr int kDark = 80;
    // The limits start inside out, so the first dark pixel sets all four, and a maximum still
    // below its minimum afterwards means that none was found.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (int y = kRim; y < static_cast<int>(rect.size.height) - kRim; ++y) {
        for (int x = kRim; x < static_cast<int>(rect.size.width) - kRim; ++x) {
            const engine::Color4B pixel =
                page.getPixel(static_cast<int>(rect.origin.x) + x, static_cast<int>(rect.origin.y) + y);
            // Half-transparent pixels are skipped as well as light ones. A pixel of 90, 70, 50
            // averages 70 and counts as dark; an average of 80 no longer does.
            if (pixel.a < 200 || (pixel.r + pixel.g + pixel.b) / 3 >= kDark) continue;
            const float nodeX = left + static_cast<float>(x);
            // Picture rows run downwards and card heights upwards, so the row is subtracted from
            // the top. With a bottom of 10 and a height of 300, row 24 has its upper edge at 286.
            const float nodeY = bottom + rect.size.height - static_cast<float>(y);
            minX = std::min(minX, nodeX);
            // The added 1 here, and the 1 taken off the lowest y, take in the whole pixel and not
            // just its corner.
            maxX = std::max(maxX, nodeX + 1);
            minY = std::min(minY, nodeY - 1);
            maxY = std::max(maxY, nodeY);
        }
    }
    if (maxX < minX) return {};
    return {minX, minY, maxX - minX, maxY - minY};
}

TEST_F(RosterTest, LockedCardsConditionsKeepClearOfThePadlockInEveryLanguage) {
    constexpr float kGap = 4.0f;
    for (const char* code : {"zh", "ja", "en"}) {
        SCOPED_TRACE(code);
        engine::Language::setOverride(code);
        HeroFamily* roster = open();
        const engine::Rect lock = padlockBox();
        ASSERT_GT(lock.size.width, 0.0f) << "the locked card shows a padlock";
        // The box grows by the gap on each side, so its width and height grow by twice the gap, 8
        // in all.
        const engine::Rect keepOut{lock.origin.x - kGap, lock.origin.y - kGap, lock.size.width + 2 * kGap,
                                   lock.size.height + 2 * kGap};
        // Row 0 is hero 1, which is open from the start and has no condition to check.
        for (int row = 1; row < game::HeroRoster::kHeroCount; ++row) {
            const HeroSprite* card = roster->getCard(row);
            ASSERT_TRUE(card->isLocked());
            for (engine::Node* child : card->getChildren()) {
                if (child == card->getHero()) continue;
                const auto* label = dynamic_cast<engine::LabelBMFont*>(child);
                SCOPED_TRACE(label != nullptr ? label->getString() : "coin icon");
                // A child's bounding box is given in its parent's space, which is the card, so it
                // can be compared with the padlock's box directly.
                EXPECT_FALSE(child->boundingBox().intersectsRect(keepOut))
                    << "card of hero " << card->getHeroNumber();
            }
        }
    }
}

TEST_F(RosterTest, BuyingHeroNineteenWithExactlyItsPrice) {
    // Hero 19 costs 25, so this is the smallest sum that buys it, and the balance must end at
    // exactly 0.
    storeInt(Keys::USERDATA_BIAONUM, 25);
    storeInt(Keys::USER_CURHERO, 1);
    HeroFamily* roster = open();
    PostCounter coinPosts(game::notify::kUpdateBiao);
    HeroSprite* card = roster->getCard(kHero19);
    press(card);

    EXPECT_EQ(storedInt(Keys::USERDATA_BIAONUM), 0);
    EXPECT_TRUE(unlocked(19));
    EXPECT_FALSE(marked(19));
    EXPECT_EQ(storedInt(Keys::USER_CURHERO), 19);
    EXPECT_EQ(coinPosts.count, 1);
    // The purchase posts the coin notification, and the open roster answers it by reading the new
    // count from the store.
    EXPECT_EQ(roster->getCoinLabel()->getString(), "0");
    EXPECT_TRUE(rosterShowing());
    // Unlocked in place: caption gone, normal card, figure in colour in the middle.
    EXPECT_FALSE(card->isLocked());
    EXPECT_EQ(card->getFrameName(), HeroSprite::kUnlockedFrame);
    EXPECT_EQ(card->getChildByTag(HeroSprite::kPriceTag), nullptr);
    EXPECT_EQ(card->getChildByTag(HeroSprite::kCoinIconTag), nullptr);
    EXPECT_EQ(card->getHero()->getBlendMode(), engine::BlendMode::Normal);
    EXPECT_FLOAT_EQ(card->getHero()->getPositionX(), card->getContentSize().width / 2);
    EXPECT_TRUE(toastLabels(roster).empty());

    // Now it is an unlocked card: the next tap selects it and closes the roster.
    press(card);
    frames(1);
    EXPECT_FALSE(rosterShowing());
    EXPECT_EQ(storedInt(Keys::USERDATA_BIAONUM), 0);
}

TEST_F(RosterTest, TheChosenHerosCardAloneIsFramedAndABoughtHeroTakesTheFrame) {
    storeInt(Keys::USERDATA_BIAONUM, 25);
    storeInt(Keys::USER_CURHERO, 2);
    // The chosen hero must also be stored as unlocked before the roster opens, or its card would
    // be built locked.
    UserDefault::saveBoolCf(Keys::heroLock(2).c_str(), true);
    HeroFamily* roster = open();
    auto framed = [roster](int row) {
        return roster->getCard(row)->getChildByTag(HeroSprite::kChosenMarkTag) != nullptr;
    };
    EXPECT_TRUE(framed(kHero2));
    EXPECT_FALSE(framed(kHero1)) << "unlocked, not chosen";
    EXPECT_FALSE(framed(kHero19)) << "locked";
    const engine::Node* mark = roster->getCard(kHero2)->getChildByTag(HeroSprite::kChosenMarkTag);
    EXPECT_EQ(mark->getContentSize(), roster->getCard(kHero2)->getContentSize()) << "round the whole card";

    // Buying chooses the hero as well, so the frame has to move between two cards of the open
    // roster without its being rebuilt.
    press(roster->getCard(kHero19));
    EXPECT_EQ(storedInt(Keys::USER_CURHERO), 19);
    EXPECT_TRUE(framed(kHero19));
    EXPECT_FALSE(framed(kHero2));
}

TEST_F(RosterTest, TooFewCoinsOrTooLowALevelOnlyExplains) {
    struct Case {
        const char* name;
        int row;
        int coins;
        int level;
        const char* text;
        const char* spinFrame; // the one picture of a hero without turning frames, else null
    };
    // Each case falls just short or has nothing: 24 of 25 coins, no coins at all, and level 29
    // where 30 is needed. The 999 coins in the last case show that coins do not open a level hero.
    const Case cases[] = {
        {"hero 19 one coin short", kHero19, 24, 1, "Not enough coins!\nCollect more and come back", nullptr},
        {"hero 2 without coins", kHero2, 0, 1, "Not enough coins!\nCollect more and come back",
         "hero_2_circle.png"},
        {"hero 24 at level 29", kHero24, 999, 29, "Your level is too low!\nWin duels to level up",
         "hero_24_circle.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        storeInt(Keys::USERDATA_BIAONUM, c.coins);
        storeInt(Keys::KEY_HERO_LV, c.level);
        storeInt(Keys::USER_CURHERO, 1);
        HeroFamily* roster = open();
        HeroSprite* card = roster->getCard(c.row);
        const int hero = card->getHeroNumber();
        // The steps are taken one by one here because the checks below count their frames from the
        // decision itself.
        reveal(card);
        tap(centreOf(card));
        frames(13); // the decision falls in the last of these frames

        EXPECT_EQ(storedInt(Keys::USERDATA_BIAONUM), c.coins);
        EXPECT_EQ(storedInt(Keys::USER_CURHERO), 1);
        EXPECT_FALSE(unlocked(hero));
        EXPECT_TRUE(card->isLocked());
        EXPECT_TRUE(rosterShowing());
        const auto labels = toastLabels(roster);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0]->getString(), c.text);
        ASSERT_TRUE(hasToastBack(roster));
        // The text stays on its panel.
        const engine::Rect text = labels[0]->boundingBox();
        const engine::Rect panel = toastBack(roster)->boundingBox();
        EXPECT_GE(text.getMinX(), panel.getMinX());
        EXPECT_LE(text.getMaxX(), panel.getMaxX());
        EXPECT_GE(text.getMinY(), panel.getMinY());
        EXPECT_LE(text.getMaxY(), panel.getMaxY());

        // Mid-spin the silhouette stays.
        frames(6);
        // Six frames after the decision the spin is still under way: at 60 frames a second its
        // 0.36 s last about 22 frames.
        EXPECT_EQ(card->getHero()->getBlendMode(), engine::BlendMode::Silhouette);
        // A hero with a single spin picture has that picture rotated, while one with turning
        // frames changes pictures instead.
        if (c.spinFrame != nullptr) {
            EXPECT_EQ(card->getHero()->getFrameName(), c.spinFrame);
            EXPECT_NE(card->getHero()->getRotation(), 0.0f);
        } else {
            EXPECT_EQ(card->getHero()->getFrameName().rfind("hero_" + std::to_string(hero) + "_circle_", 0),
                      0u);
        }
        // After the 0.36 s spin: upright, idling, still a silhouette.
        frames(20);
        EXPECT_EQ(card->getHero()->getRotation(), 0.0f);
        EXPECT_EQ(card->getHero()->getFrameName().rfind("hero_d_" + std::to_string(hero) + "_", 0), 0u);
        EXPECT_EQ(card->getHero()->getBlendMode(), engine::BlendMode::Silhouette);
        // The toast fades in, stays, rises away and is gone after 1.4 s.
        frames(44);
        ASSERT_EQ(toastLabels(roster).size(), 1u);
        EXPECT_GT(toastLabels(roster)[0]->getPositionY(), 960.0f);
        frames(16);
        EXPECT_TRUE(toastLabels(roster).empty());
        EXPECT_FALSE(hasToastBack(roster));
    }
}

TEST_F(RosterTest, TaskHeroNotYetReachedOpensTheTaskScreen) {
    struct Case {
        int taskIndex;
        int posts;
    };
    // Hero 14 needs index 10: below and at it the tasks open; past it the card would have been unlocked.
    for (const Case& c : {Case{0, 1}, Case{10, 1}}) {
        SCOPED_TRACE(c.taskIndex);
        TearDown();
        SetUp();
        state->iTaskIndex = c.taskIndex;
        HeroFamily* roster = open();
        // The counter is created after the roster opens, so it sees the posts of this press alone.
        PostCounter taskPosts(game::notify::kShowTasks);
        press(roster->getCard(kHero14));
        EXPECT_EQ(taskPosts.count, c.posts);
        EXPECT_TRUE(toastLabels(roster).empty());
        EXPECT_FALSE(unlocked(14));
        EXPECT_TRUE(rosterShowing());
        game::TasksLayer* tasks = nullptr;
        for (engine::Node* child : roster->getChildren())
            if (auto* found = dynamic_cast<game::TasksLayer*>(child)) tasks = found;
        ASSERT_NE(tasks, nullptr);
        EXPECT_EQ(tasks->getZOrder(), HeroFamily::kTasksZOrder);
        // The task screen is modal: the cards under it take no tap.
        storeInt(Keys::USER_CURHERO, 19);
        press(roster->getCard(kHero1));
        EXPECT_EQ(storedInt(Keys::USER_CURHERO), 19);
        EXPECT_TRUE(rosterShowing());
    }
}

TEST_F(RosterTest, ConditionMetWhileTheRosterIsOpenMakesATapDoNothing) {
    HeroFamily* roster = open();
    PostCounter taskPosts(game::notify::kShowTasks);
    // Both conditions are met only after the cards were built, at level 10 for hero 26 and index
    // 11 for hero 14. The cards stay locked because the roster unlocks while it is being built,
    // and the tap has nothing left to explain.
    storeInt(Keys::KEY_HERO_LV, 10);
    state->iTaskIndex = 11;
    press(roster->getCard(kHero26));
    press(roster->getCard(kHero14));
    EXPECT_TRUE(toastLabels(roster).empty());
    EXPECT_EQ(taskPosts.count, 0);
    EXPECT_TRUE(roster->getCard(kHero26)->isLocked());
    EXPECT_TRUE(rosterShowing());
}

TEST_F(RosterTest, SelectingANewHeroClearsItsMarkAndClosesTheRoster) {
    storeInt(Keys::KEY_HERO_LV, 10);
    // The lock flag and the new mark are separate entries, and both must be stored before opening
    // for the card to be unlocked with a badge.
    storeBool(Keys::heroLock(26), true);
    storeBool(Keys::heroNew(26), true);
    storeBool(Keys::heroNew(1), false);
    storeInt(Keys::USER_CURHERO, 1);
    HeroFamily* roster = open();
    PostCounter newPosts(game::notify::kUpdateNewHero);
    HeroSprite* card = roster->getCard(kHero26);
    ASSERT_NE(card->getNewBadge(), nullptr);
    press(card);
    EXPECT_FALSE(marked(26));
    EXPECT_EQ(newPosts.count, 1);
    // The card is looked at before the next frame runs, because after it the roster is no longer
    // showing.
    EXPECT_EQ(card->getNewBadge(), nullptr);
    EXPECT_EQ(storedInt(Keys::USER_CURHERO), 26);
    frames(1);
    EXPECT_FALSE(rosterShowing());
    EXPECT_EQ(director->getSceneCount(), 1u);
}

TEST_F(RosterTest, PressShowsThePressedCardThenTheNormalOneAndTakesOnePressAtATime) {
    storeInt(Keys::USERDATA_BIAONUM, 1000);
    HeroFamily* roster = open();
    PostCounter coinPosts(game::notify::kUpdateBiao);
    HeroSprite* card = roster->getCard(kHero2);
    tap(centreOf(card));
    EXPECT_EQ(card->getFrameName(), HeroSprite::kLockedPressedFrame);
    frames(3);
    tap(centreOf(card)); // under way: ignored
    // Seven frames after the first tap the card has its normal picture back, though the decision
    // has not been made yet. The picture's return therefore does not mean that the press is over.
    frames(4);
    EXPECT_EQ(card->getFrameName(), HeroSprite::kLockedFrame);
    frames(10);
    // One post and 1000 - 50 = 950 coins show that the second tap did not start a press of its
    // own.
    EXPECT_EQ(coinPosts.count, 1);
    EXPECT_EQ(storedInt(Keys::USERDATA_BIAONUM), 950);
    // Unlocked now, the press shows the unlocked card's pressed picture.
    tap(centreOf(card));
    EXPECT_EQ(card->getFrameName(), HeroSprite::kUnlockedPressedFrame);
}

TEST_F(RosterTest, ADragOfTenIsAScrollAndNoTap) {
    struct Case {
        float drag;
        bool selects;
    };
    // The limit holds in both directions and is itself a scroll: 9 up or down still selects, 10 up
    // or down does not.
    for (const Case& c : {Case{9.0f, true}, Case{-9.0f, true}, Case{10.0f, false}, Case{-10.0f, false}}) {
        SCOPED_TRACE(c.drag);
        TearDown();
        SetUp();
        storeInt(Keys::USER_CURHERO, 19);
        HeroFamily* roster = open();
        const engine::Point start = centreOf(roster->getCard(kHero1));
        // Sideways travel does not count.
        const engine::Point end{start.x + 40.0f, start.y + c.drag};
        down(start);
        frames(1);
        move(end);
        frames(1);
        up(end);
        frames(14);
        // The choice is already stored here while the roster closes one frame later, so the two
        // are checked a frame apart.
        EXPECT_EQ(storedInt(Keys::USER_CURHERO), c.selects ? 1 : 19);
        frames(1);
        EXPECT_EQ(rosterShowing(), !c.selects);
    }
}

TEST_F(RosterTest, ReleaseBesideTheCardIsNoTap) {
    storeInt(Keys::USER_CURHERO, 19);
    HeroFamily* roster = open();
    const HeroSprite* card = roster->getCard(kHero1);
    const engine::Point start = centreOf(card);
    // A full card width from the centre lies half a width beyond the card's left edge. The height
    // is unchanged, so the drag limit plays no part.
    const engine::Point beside{start.x - card->getContentSize().width, start.y};
    down(start);
    frames(1);
    up(beside);
    frames(15);
    EXPECT_EQ(storedInt(Keys::USER_CURHERO), 19);
    EXPECT_TRUE(rosterShowing());
}

TEST_F(RosterTest, ATouchOutsideTheScrollViewIsIgnored) {
    storeInt(Keys::USER_CURHERO, 19);
    HeroFamily* roster = open();
    engine::ScrollView* view = roster->getScrollView();
    const HeroSprite* card = roster->getCard(kHero1);
    // Scroll the first row half under the title bar.
    const float viewTop = view->getViewSize().height;
    const float cardHeight = card->getContentSize().height;
    // At rest the first card's centre is half a pitch below the view's top, which is half its
    // height plus 12.5. Raising the content by half a card leaves 12.5, as the check below
    // confirms.
    view->setContentOffset({0.0f, view->getContentOffset().y + cardHeight / 2});
    const engine::Point middle = centreOf(card);
    ASSERT_NEAR(middle.y, viewTop - 12.5f, 1.0f);

    // With a card 300 high, the card now reaches from 162.5 below the view's top to 137.5 above
    // it. This tap, 75 above, is inside the card's bounds, so it is refused for lying outside the
    // view and not for missing the card.
    tap({middle.x, viewTop + cardHeight / 4});
    frames(15);
    EXPECT_EQ(storedInt(Keys::USER_CURHERO), 19);
    EXPECT_EQ(card->getFrameName(), HeroSprite::kUnlockedFrame);
    EXPECT_TRUE(rosterShowing());

    // The part of the same card still in the view takes the tap.
    tap({middle.x, viewTop - cardHeight / 4});
    frames(15);
    // The same card answers 75 below the edge, which shows that the first tap was not lost because
    // the card had stopped taking touches.
    EXPECT_EQ(storedInt(Keys::USER_CURHERO), 1);
}

} // namespace
} // namespace rostertest

/*
 * Draws one hero card and carries out what a press on it means. A touch that ends on the card
 * without a vertical drag starts a short press animation, and the action itself runs when that
 * animation ends. An unlocked card stores its hero as the current one and closes the roster; a
 * locked one checks the level, opens the tasks or buys the hero with coins. A refusal shows a
 * toast and spins the figure. Actions on the card itself serve as the busy sign that blocks
 * further presses, while the figure's own animations run on a child and don't block.
 */
#include "game/progress/HeroSprite.h"

#include "engine/actions/Animate.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/CallFuncN.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/data/Value.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/runtime/Touch.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/app/AppState.h"
#include "game/app/CommFunc.h"
#include "game/app/GameApplication.h"
#include "game/app/NotificationNames.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/kit/ScreenParts.h"
#include "game/progress/HeroFamily.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

namespace {

using Keys = SettingsKeys;

constexpr float kFigureLift = 40.0f; // figure above the card's centre, design points of 1920
constexpr float kSpinStepSeconds = 0.01f;
constexpr float kSpinStepDegrees = 20.0f;
// 36 steps of 20 degrees make 720, two full turns, so the figure ends upright; at 0.01 seconds a
// step this takes 0.36 seconds.
constexpr unsigned kSpinSteps = 36;
constexpr float kSpinFrameSeconds = 0.08f;
constexpr float kToastFadeSeconds = 0.2f;
constexpr float kToastHoldSeconds = 0.7f;
// The toast lives 0.2 + 0.7 + 0.5 = 1.4 seconds, and during the last half second it rises by 30
// while it fades.
constexpr float kToastLeaveSeconds = 0.5f;
constexpr float kToastRise = 30.0f;
constexpr int kToastTextZ = 200;
constexpr int kToastBackZ = 199;
constexpr float kToastTextShare = 0.9f; // of the toast panel, the most its text may take

// Turns design heights into window heights: in a window 960 high the factor is 0.5, so the
// figure's lift of 40 becomes 20.
float heightScale() {
    return engine::Director::getInstance()->getWinSize().height / GameApplication::kDesignHeight;
}

engine::LabelBMFont* captionLabel(const std::string& text) {
    return engine::LabelBMFont::create(text, CommFunc::getLocalizableFont("font_2.fnt"));
}

std::string localized(const char* key) {
    return CommFunc::getLocalizable(key)->text();
}

// The turning frames "hero_%d_circle_1.png" .. of the heroes that have them.
int spinFrameCount(int hero) {
    if (hero == 13) return 2;
    if (hero == 19) return 3;
    return 4;
}

// Climbs from the parent upwards and returns the nearest ancestor of the type, or null when there
// is none. The node itself is not considered.
template <typename T> T* ancestorOf(engine::Node* node) {
    for (engine::Node* up = node->getParent(); up != nullptr; up = up->getParent()) {
        if (auto* found = dynamic_cast<T*>(up)) return found;
    }
    return nullptr;
}

} // namespace

HeroSprite* HeroSprite::create(int index, bool locked, HeroType kind, int need) {
    auto* card = new HeroSprite();
    return finishCreate(card, card->initCard(index, locked, kind, need));
}

bool HeroSprite::initCard(int index, bool locked, HeroType kind, int need) {
    // Only a valid roster position passes, since getHeroNumber later indexes the roster with it
    // unchecked.
    if (index < 0 || index >= HeroRoster::kHeroCount) return false;
    engine::SpriteFrame* frame =
        engine::SpriteFrameCache::getInstance().getSpriteFrameByName(locked ? kLockedFrame : kUnlockedFrame);
    // Without the card art the card still works, as an empty sprite.
    if (!(frame != nullptr ? initWithSpriteFrame(frame) : Sprite::init())) return false;
    // These fields must be set before initSprite, which reads the hero number, the lock, the type
    // and the need from them.
    iIndex = index;
    bLocked = locked;
    eType = kind;
    iNeed = need;
    initSprite();
    return true;
}

int HeroSprite::getHeroNumber() const {
    return HeroRoster::rows()[static_cast<std::size_t>(iIndex)].hero;
}

void HeroSprite::initSprite() {
    const engine::Size card = getContentSize();
    const float hs = heightScale();
    const int hero = getHeroNumber();

    pHero = engine::Sprite::createWithSpriteFrameName("hero_d_" + std::to_string(hero) + "_0.png");
    // An empty sprite stands in for a missing frame, so the code that moves and animates the
    // figure needs no null check.
    if (pHero == nullptr) pHero = engine::Sprite::create();
    addChild(pHero);
    if (bLocked) {
        pHero->setBlendMode(engine::BlendMode::Silhouette);
        // A locked figure moves left to make room for the requirement on the right: on a card 480
        // wide it is centred at 180 and the caption at 360, while an unlocked figure stands at
        // 240.
        pHero->setPosition(3.0f * card.width / 8.0f, card.height / 2.0f + kFigureLift * hs);
        const float x = 0.75f * card.width;
        switch (eType) {
        case HERO_TYPE_LEVEL:
            addCaption(captionLabel("Lv." + std::to_string(iNeed)), {x, card.height / 2.0f - 25.0f * hs});
            break;
        case HERO_TYPE_TASK: {
            engine::LabelBMFont* count = captionLabel(std::to_string(iNeed));
            addCaption(count, {x, card.height / 2.0f + count->getContentSize().height / 2.0f + 5.0f * hs});
            engine::LabelBMFont* title = captionLabel(localized("title_challenge0"));
            addCaption(title, {x, card.height / 2.0f - title->getContentSize().height - 5.0f * hs});
            break;
        }
        case HERO_TYPE_COIN: {
            engine::LabelBMFont* price = captionLabel(std::to_string(iNeed));
            // The price is held at its bottom edge and the coin picture below at its top edge, so
            // neither grows into the other whatever their heights. Both carry tags so that
            // unlockHero can take them away after a purchase.
            price->setAnchorPoint({0.5f, 0.0f});
            price->setPosition(x, card.height / 2.0f + 15.0f * hs);
            addChild(price, 1, kPriceTag);
            if (engine::Sprite* coin = engine::Sprite::create(kCoinPicture)) {
                coin->setAnchorPoint({0.5f, 1.0f});
                coin->setPosition(x, card.height / 2.0f - 5.0f * hs);
                addChild(coin, 0, kCoinIconTag);
            }
            break;
        }
        }
    } else {
        pHero->setPosition(card.width / 2.0f, card.height / 2.0f + kFigureLift * hs);
    }
    startIdle();
    showChosenMark(!bLocked && UserDefault::getIntCfgByKey(Keys::USER_CURHERO, 0) == hero);

    // The badge depends on the stored flag alone, so a locked card can show it too; the flag is
    // cleared in tanAnimBack when an unlocked card is pressed.
    if (UserDefault::getBoolCfgByKey(Keys::heroNew(hero).c_str(), false)) {
        pNewBadge = engine::Sprite::create(kNewBadgePicture);
        if (pNewBadge != nullptr) {
            const engine::Size badge = pNewBadge->getContentSize();
            pNewBadge->setPosition(card.width - badge.width / 2.0f, card.height - badge.height / 2.0f);
            addChild(pNewBadge);
        }
    }
}

// The tagged child is itself the record of the mark, so asking for the state already shown changes
// nothing and no second frame is stacked on the first.
void HeroSprite::showChosenMark(bool chosen) {
    engine::Node* mark = getChildByTag(kChosenMarkTag);
    if (!chosen) {
        if (mark != nullptr) mark->removeFromParent();
        return;
    }
    if (mark != nullptr) return;
    constexpr engine::Color4B kGold{255, 196, 36, 255};
    const engine::Size card = getContentSize();
    const float w = kChosenMarkWidth;
    mark = engine::Node::create();
    mark->setContentSize(card);
    // Four thin strips along the bottom, top, left and right edges form the frame and leave the
    // card visible inside it.
    for (const engine::Rect& bar :
         {engine::Rect(0, 0, card.width, w), engine::Rect(0, card.height - w, card.width, w),
          engine::Rect(0, 0, w, card.height), engine::Rect(card.width - w, 0, w, card.height)}) {
        engine::LayerColor* side = engine::LayerColor::create(kGold, bar.size.width, bar.size.height);
        side->setPosition(bar.origin);
        mark->addChild(side);
    }
    addChild(mark, 2, kChosenMarkTag);
}

void HeroSprite::addCaption(engine::Node* node, const engine::Point& position) {
    node->setPosition(position);
    addChild(node);
}

// The idle animation runs on the figure, not on the card; on the card it would count as a running
// action and doHeroClickAnim would ignore every press.
void HeroSprite::startIdle() {
    const std::string prefix = "hero_d_" + std::to_string(getHeroNumber()) + "_";
    pHero->runAction(
        CommFunc::createAnimateWithFrameName1(prefix.c_str(), kIdleFrames, kIdleFrameSeconds, true, 0));
}

// The card listens for touches only while it is on stage: onExit takes back what is registered
// here, so the two must stay paired.
void HeroSprite::onEnter() {
    Sprite::onEnter();
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(
        this, ScreenParts::kModalTouchPriority, false);
}

void HeroSprite::onExit() {
    engine::Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    Sprite::onExit();
}

bool HeroSprite::ccTouchBegan(engine::Touch* touch, engine::Event*) {
    // A touch is accepted anywhere in the view, even beside this card; whether it belongs to the
    // card is decided in ccTouchEnded. A card outside a scroll view accepts every touch.
    ptTouchStart = touch->getLocation();
    bMoved = false;
    // Cards scrolled out of the view (under the title bar, below the screen) still lie under the finger.
    const engine::ScrollView* view = ancestorOf<engine::ScrollView>(this);
    return view == nullptr || view->getViewRectInWorld().containsPoint(ptTouchStart);
}

void HeroSprite::ccTouchMoved(engine::Touch* touch, engine::Event*) {
    // Only vertical travel counts, as the list scrolls vertically. Once the threshold is reached
    // the touch stays a drag, even if the finger returns to where it started.
    if (std::fabs(touch->getLocation().y - ptTouchStart.y) >= engine::ScrollView::kDragThreshold)
        bMoved = true;
}

void HeroSprite::ccTouchEnded(engine::Touch* touch, engine::Event*) {
    if (!bMoved && containsTouchLocation(touch)) doHeroClickAnim();
    bMoved = false;
}

engine::Rect HeroSprite::rect() const {
    return {0.0f, 0.0f, getContentSize().width, getContentSize().height};
}

bool HeroSprite::containsTouchLocation(const engine::Touch* touch) const {
    // Both sides are in the card's own coordinates, with the origin at its lower left corner, so
    // scrolling and the anchor point don't affect the test.
    return rect().containsPoint(convertTouchToNodeSpace(touch));
}

void HeroSprite::doHeroClickAnim() {
    // Covers the press sequence below as well as the wait that showCircleAnim puts on the card, so
    // a double tap can't buy or choose twice.
    if (getNumberOfRunningActions() > 0) return;
    setSpriteFrame(bLocked ? kLockedPressedFrame : kUnlockedPressedFrame);
    // The pressed picture shows for one interval, changeBg restores the normal one, and after a
    // second interval tanAnimBack carries out the press.
    runAction(engine::Sequence::create(engine::DelayTime::create(kPressSeconds),
                                       engine::CallFunc::create(this, &HeroSprite::changeBg),
                                       engine::DelayTime::create(kPressSeconds),
                                       engine::CallFunc::create(this, &HeroSprite::tanAnimBack), nullptr));
}

void HeroSprite::changeBg() {
    setSpriteFrame(bLocked ? kLockedFrame : kUnlockedFrame);
}

void HeroSprite::tanAnimBack() {
    const int hero = getHeroNumber();
    if (!bLocked) {
        const std::string newKey = Keys::heroNew(hero);
        if (UserDefault::getBoolCfgByKey(newKey.c_str(), false)) {
            // The flag is cleared before the notification goes out, so an observer that reads the
            // store finds the new state.
            UserDefault::saveBoolCf(newKey.c_str(), false);
            engine::NotificationCenter::getInstance()->postNotification(notify::kUpdateNewHero);
            if (pNewBadge != nullptr) {
                pNewBadge->removeFromParent();
                pNewBadge = nullptr;
            }
        }
        UserDefault::saveIntCf(Keys::USER_CURHERO, hero);
        // Outside a roster the choice is stored just the same, but there is nothing to close.
        if (HeroFamily* family = ancestorOf<HeroFamily>(this)) family->close();
        return;
    }
    switch (eType) {
    case HERO_TYPE_LEVEL:
        // The level is read afresh at the press. If it has reached the need since the card was
        // built, nothing is shown; the unlock itself is made when a roster is next built.
        if (UserDefault::getIntCfgByKey(Keys::KEY_HERO_LV, 1) < iNeed) {
            showToast("level_less");
            showCircleAnim();
        }
        break;
    case HERO_TYPE_TASK: {
        const AppState* app = AppState::current();
        const int taskIndex = app != nullptr ? app->iTaskIndex : 0;
        // The exact opposite of the roster's unlock test: with a need of 5 the task screen is
        // asked for up to index 5 and no longer from 6 on. HeroFamily observes the notification
        // and opens the screen.
        if (iNeed >= taskIndex)
            engine::NotificationCenter::getInstance()->postNotification(notify::kShowTasks);
        break;
    }
    case HERO_TYPE_COIN: {
        const int coins = UserDefault::getIntCfgByKey(Keys::USERDATA_BIAONUM, 0);
        // Having exactly the price is enough: 300 coins buy a hero for 300 and leave 0, while 299
        // bring the toast and the spin.
        if (coins < iNeed) {
            showToast("lessbell");
            showCircleAnim();
            break;
        }
        // The reduced amount must be stored before the notification below, because HeroFamily
        // rereads the store to refresh its coin label.
        UserDefault::saveIntCf(Keys::USERDATA_BIAONUM, coins - iNeed);
        UserDefault::saveBoolCf(Keys::heroLock(hero).c_str(), true);
        engine::NotificationCenter::getInstance()->postNotification(notify::kUpdateBiao);
        // A bought hero becomes the current one at once, but unlike a press on an unlocked card
        // this leaves the roster open, so the card must be redrawn and the mark moved here.
        UserDefault::saveIntCf(Keys::USER_CURHERO, hero);
        unlockHero();
        if (getParent() != nullptr) {
            // Runs over all cards in the list, so the mark leaves the former hero's card in the
            // same pass that puts it on this one.
            for (engine::Node* sibling : getParent()->getChildren())
                if (auto* other = dynamic_cast<HeroSprite*>(sibling)) other->showChosenMark(other == this);
        }
        break;
    }
    }
}

void HeroSprite::showToast(const char* textKey) {
    std::string text = localized(textKey);
    // The text may hold a line break written as a backslash and an n; the first such pair becomes
    // a real one.
    if (const std::size_t at = text.find("\\n"); at != std::string::npos) text.replace(at, 2, "\n");

    // The toast goes on the roster layer so that it sits in the middle of the screen and doesn't
    // scroll with the cards. Without a roster the card's parent takes it, or the card itself.
    engine::Node* layer = ancestorOf<HeroFamily>(this);
    if (layer == nullptr) layer = getParent() != nullptr ? getParent() : this;
    const engine::Size size = layer->getContentSize();
    const engine::Point centre{size.width / 2.0f, size.height / 2.0f};

    // Runs the same fade, hold and rise on the panel and on the text, so the two move together
    // though they are separate nodes. Each removes itself through callRemove at the end.
    auto show = [this, &layer, &centre](engine::Node* node, int z) {
        node->setPosition(centre);
        node->setOpacity(0);
        layer->addChild(node, z);
        node->runAction(engine::Sequence::create(
            engine::FadeIn::create(kToastFadeSeconds), engine::DelayTime::create(kToastHoldSeconds),
            engine::Spawn::create(engine::FadeOut::create(kToastLeaveSeconds),
                                  engine::MoveBy::create(kToastLeaveSeconds, {0.0f, kToastRise}), nullptr),
            engine::CallFuncN::create(this, &HeroSprite::callRemove), nullptr));
    };
    engine::LabelBMFont* label = captionLabel(text);
    if (engine::Sprite* back = engine::Sprite::create(kToastPicture)) {
        // A long text shrinks to the toast's panel instead of running past it.
        const engine::Size panel = back->getContentSize();
        // The cap at 1 keeps a short text at its normal size instead of blowing it up to fill the
        // panel.
        label->setScale(
            std::min(1.0f, ScreenParts::fitScale(label->getContentSize(), kToastTextShare * panel.width,
                                                 kToastTextShare * panel.height)));
        show(back, kToastBackZ);
    }
    // The text is shown even when the panel picture is missing, then at its full size.
    show(label, kToastTextZ);
}

void HeroSprite::callRemove(engine::Node* node) {
    if (node != nullptr) node->removeFromParent();
}

void HeroSprite::showCircleAnim() {
    // The idle animation has to stop first, or it would go on changing the figure's frame during
    // the spin.
    pHero->stopAllActions();
    const int hero = getHeroNumber();
    // Some heroes turn through drawn frames; the others take a single picture that is rotated.
    if (CommFunc::isRotateAnim(hero)) {
        const std::string prefix = "hero_" + std::to_string(hero) + "_circle";
        pHero->runAction(
            CommFunc::createAnimate(prefix.c_str(), spinFrameCount(hero), kSpinFrameSeconds, false));
    } else {
        pHero->setSpriteFrame("hero_" + std::to_string(hero) + "_circle.png");
        pHero->runAction(
            engine::Repeat::create(engine::RotateBy::create(kSpinStepSeconds, kSpinStepDegrees), kSpinSteps));
    }
    // A card action, so a press during the spin is ignored like any press under way.
    runAction(engine::Sequence::create(engine::DelayTime::create(kSpinSeconds),
                                       engine::CallFunc::create(this, &HeroSprite::showNormalAnim), nullptr));
}

void HeroSprite::showNormalAnim() {
    // Undoes everything the spin may have changed, the angle, the frame and the blend mode, before
    // the idle animation starts again. The blend mode follows the current lock, so a hero still
    // locked returns as a silhouette.
    pHero->setRotation(0.0f);
    pHero->stopAllActions();
    pHero->setSpriteFrame("hero_d_" + std::to_string(getHeroNumber()) + "_0.png");
    pHero->setBlendMode(bLocked ? engine::BlendMode::Silhouette : engine::BlendMode::Normal);
    startIdle();
}

// Turns the card into its unlocked form in place, without rebuilding it. Its one caller is the
// coin purchase, so the price and the coin picture are the captions to remove. With the lock
// cleared, the next press chooses the hero.
void HeroSprite::unlockHero() {
    bLocked = false;
    removeChildByTag(kPriceTag);
    removeChildByTag(kCoinIconTag);
    setSpriteFrame(kUnlockedFrame);
    pHero->setBlendMode(engine::BlendMode::Normal);
    const engine::Size card = getContentSize();
    // The space for the caption is no longer needed, so the figure moves from three eighths of the
    // width to the middle, where initSprite puts an unlocked one.
    pHero->setPosition(card.width / 2.0f, card.height / 2.0f + kFigureLift * heightScale());
}

} // namespace game

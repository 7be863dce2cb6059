#pragma once

#include "engine/base/Point.h"
#include "engine/base/Rect.h"
#include "engine/runtime/TouchDelegate.h"
#include "engine/scene/Sprite.h"
#include "game/app/HeroRoster.h"

namespace engine {
class Touch;
}

namespace game {

// One card of the hero roster: the hero's idle figure on the card picture, drawn as a black silhouette
// with its unlock condition beside it while the hero is locked, the "new" mark when the store asks
// for it, and a gold frame round the card of the chosen hero (the stored current hero, when unlocked). A tap
// (a touch that begins inside the enclosing scroll view's visible rectangle, moves less than the scroll
// threshold vertically and ends on the card) shows the pressed card for 0.1 s, the normal one for 0.1 s, and
// then decides: select an unlocked hero and close the roster, buy a coin hero the player can afford, open the
// task screen for a task hero not yet reached, or explain with a toast and a spin why the hero stays locked.
//
// Lives in the roster's scroll view; takes touches (priority -128, not swallowing) while on stage. A card
// outside any scroll view takes every touch that begins anywhere.
class HeroSprite : public engine::Sprite, public engine::TouchDelegate {
public:
    static constexpr const char* kLockedFrame = "hero_item_bg_1_0.png";
    static constexpr const char* kLockedPressedFrame = "hero_item_bg_1_1.png";
    static constexpr const char* kUnlockedFrame = "hero_item_bg_0_0.png";
    static constexpr const char* kUnlockedPressedFrame = "hero_item_bg_0_1.png";
    static constexpr const char* kNewBadgePicture = "herofamily/new.png";
    static constexpr const char* kToastPicture = "herofamily/toast_bg.png";
    static constexpr const char* kCoinPicture = "common/sp_biao.png";
    static constexpr int kPriceTag = 3600;
    static constexpr int kCoinIconTag = 3500;
    static constexpr int kChosenMarkTag = 3700;
    static constexpr float kChosenMarkWidth = 10.0f; // design points, inside the card's edge
    static constexpr float kPressSeconds = 0.1f;     // pressed frame, then normal frame, each this long
    static constexpr float kSpinSeconds = 0.36f;
    static constexpr float kIdleFrameSeconds = 0.09f;
    static constexpr int kIdleFrames = 8;

    // index: row of the roster table (0..27); need: that row's threshold. Null for an index outside the
    // table.
    static HeroSprite* create(int index, bool locked, HeroType kind, int need);

    void onEnter() override;
    void onExit() override;

    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;

    // The coin hero just bought: card, figure and caption as for an unlocked hero.
    void unlockHero();
    // The locked hero turns once on the spot, then idles again.
    void showCircleAnim();
    void showNormalAnim();
    // Frames the card as the chosen hero's, or takes the frame away.
    void showChosenMark(bool chosen);
    // The normal card picture of the current lock state.
    void changeBg();
    // Press feedback, then the decision; ignored while the card runs an action (a press under way).
    void doHeroClickAnim();
    void tanAnimBack();
    // (0, 0, content size) in the card's own space.
    engine::Rect rect() const;
    bool containsTouchLocation(const engine::Touch* touch) const;
    void callRemove(engine::Node* node);

    int getHeroNumber() const;
    bool isLocked() const { return bLocked; }
    HeroType getType() const { return eType; }
    int getNeed() const { return iNeed; }
    engine::Sprite* getHero() const { return pHero; }
    engine::Sprite* getNewBadge() const { return pNewBadge; }

protected:
    HeroSprite() = default;

private:
    bool initCard(int index, bool locked, HeroType kind, int need);
    void initSprite();
    void addCaption(engine::Node* node, const engine::Point& position);
    void startIdle();
    void showToast(const char* textKey);

    int iIndex = 0;
    bool bLocked = false;
    HeroType eType = HERO_TYPE_COIN;
    int iNeed = 0;
    engine::Sprite* pHero = nullptr;     // child
    engine::Sprite* pNewBadge = nullptr; // child, or none
    bool bMoved = false;
    engine::Point ptTouchStart;
};

} // namespace game

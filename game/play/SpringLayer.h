#pragma once

#include "engine/base/Point.h"
#include "engine/scene/Layer.h"
#include "game/play/CrossingScroll.h"

#include <array>

namespace game {

class Spring;

// The springs: a ring of three half a screen apart, the first under the hero. Each crossing scrolls them
// with the walls by half the visible width in 0.3 s; 0.32 s after the crossing starts the current spring,
// if it has left the screen, is recycled with the next queued course row half a screen behind the last
// spring of the ring, and the next spring becomes the current one.
//
// Reads the app state's queue arrWallInfos: rows 0 to 2 when built and at reset (at least three must be
// queued), row 0 when a spring is recycled. Springs stand with anchor (0.5, 0); in normal play spring i's
// anchor is at startPos + (W / 2 x i, h / 2) (h its unscaled height), in the tutorial at
// helpStartPos + (W / 2 x i, 0). Main thread only.
class SpringLayer : public engine::Layer {
public:
    static constexpr int kSpringCount = 3;
    static constexpr float kMoveTime = 0.3f;
    static constexpr float kMoveCallDelay = 0.32f;

    // Null when a spring of the queued rows cannot be shown.
    static SpringLayer* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Base point of spring 0 in normal play; also derives the tutorial's (same x, 296 design points up).
    // Called by the game scene before the layer is created.
    static void setStartPos(const engine::Point& p);
    // The springs' base line in normal play, known once a layer has been built.
    static float getStartPosY() { return fStartPosY; }
    // The springs' base line in the tutorial.
    static float getHelpStartPosY() { return helpStartPos.y; }

    Spring* getCurSpring() const { return getSpring(iCurSpring); }
    // The next one to the right.
    Spring* getSecondSpring() const { return getSpring((iCurSpring + 1) % kSpringCount); }
    Spring* getSpring(int index) const { return arrSprings[static_cast<std::size_t>(index)]; }
    int getCurSpringIndex() const { return iCurSpring; }

    // One crossing scroll; the recycling step follows by itself.
    void move();
    void moveCall();
    // New round: every spring from queued rows 0 to 2, in its normal place.
    void reset();
    // Tutorial round: the same in the tutorial's places (one bounce each, never breaking).
    void changeData();
    // A round started from the menus: new counts, places kept.
    void changeDataForMode();
    // Freezes the springs and cancels a pending recycling step.
    void endGame();

    static engine::Point startPos;
    static float fStartPosY;
    static engine::Point helpStartPos;

protected:
    SpringLayer() = default;

private:
    void initSprite();
    // Normal place of ring slot i.
    engine::Point slotPosition(const Spring* spring, int index) const;
    // Bounces of queued row i.
    static int rowTimes(std::size_t row);

    std::array<Spring*, kSpringCount> arrSprings{}; // children, kept alive by the layer
    CrossingScroll<kSpringCount> scroll{kMoveTime, kMoveCallDelay};
    int iCurSpring = 0;
};

} // namespace game

#pragma once

#include "engine/actions/Animate.h"
#include "engine/base/Point.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"

#include <array>
#include <cstdint>
#include <string>

namespace game {

// The player's character: one sprite for the whole process that bounces on the spring at a fixed column
// and crosses the next wall on a touch. It owns the vertical physics, the crossing with its timed hit and
// coin windows, the bounce and the dying sequence; it runs no frame loop of its own: the round loop calls
// the operations below once per physics step and on touches.
//
// Units: design points, y up; velocities in points per step, gravity in points per step per step (one
// step per round-loop update, i.e. per frame at 60 frames per second); times in seconds.
//
// Frames come from the hero sheets "hero/hero_%d.plist" and their companions, loaded by the game scene.
// The hero's content size is its body's unscaled picture size; the body (scale 0.72) sits at its centre.
// Main thread only.
class Hero : public engine::Sprite {
public:
    static constexpr int kTrailTag = 100;
    // The death burst's picture and particles, children of the hero until they remove themselves.
    static constexpr int kDieSpriteTag = 101;
    static constexpr int kDieParticleTag = 102;

    static constexpr float kBodyScale = 0.72f;
    static constexpr float kTrailScale = 0.8f;
    static constexpr std::uint8_t kTrailOpacity = 178;
    // Rest on the spring: squash down, then back up.
    static constexpr float kSquashDownTime = 0.12f;
    static constexpr float kSquashUpTime = 0.02f;
    // One crossing, every hero.
    static constexpr float kCrossDuration = 0.36f;
    // The crossing's windows, measured from the touch: wall hits 0.10-0.18 s, the coin 0.18-0.24 s.
    static constexpr float kHitWindowStart = 0.10f;
    static constexpr float kHitWindowLength = 0.08f;
    static constexpr float kCoinWindowLength = 0.06f;
    static constexpr float kDieAnimDelay = 0.5f;
    // Raised by each speed-up step.
    static constexpr float kGravityStep = 0.1f;

    // The hero; on first use built from the stored "user_curhero" (0 when absent, which shows hero 1).
    static Hero* getInstance();
    // Builds hero n and makes it the instance (the instance slot keeps it; the previous instance is let
    // go), then starts its idle animation. A number without frames (0, or beyond the roster) shows hero 1
    // and getIndex() answers 1. Not added to any parent.
    static Hero* createHeroByIndex(int n);
    // Lets the current hero go (its kept animations, its place in the scene) and builds hero n in its
    // place. The caller adds the new hero to the scene.
    static Hero* changeHero(int n);
    // Lets the instance go; the next getInstance() builds a new one. For the end of the process and tests.
    static void destroyInstance();

    int getIndex() const { return iHeroIndex; }
    // Crossings completed this round: the score.
    int getCount() const { return iCount; }

    // Start geometry, set by the game scene when it is set up.
    static void setStartPos(const engine::Point& p) { startPos = p; }
    static void setHelpStartPos(const engine::Point& p) { helpStartPos = p; }
    // helpStartPos while the tutorial runs, else startPos.
    static engine::Point getStartPos();
    static float getTopH() { return f_top; }

    // ---- physics ----
    // New physics at the base gravity 1.0 from the screen size and startPos; count 0; every switch reset.
    void initData();
    // A new round: initData, a launch 10 design points short of the top, the hero at startPos, the body
    // back to its standing picture with nothing attached.
    void reset();
    // initData for the current mode: in the tutorial the top is 200 design points lower and the start line
    // is helpStartPos.
    void changeData();
    // One speed-up step: base gravity +0.1, launch speed re-derived.
    void updateData();
    // End of a moving step: velocity minus gravity; a temporary gravity falls back to the base value.
    void updateVec();
    // Launch off the spring.
    void setMaxVec() { fVec = f_maxVec; }
    // The downward speed at height y after falling from the top: -sqrt(2 g (top - y)), 0 at or above it.
    float getVecByPos(float y) const;
    // Lowers the velocity by d (the round loop's exact landing on the start line).
    void setTempGravity(float d) { fVec -= d; }
    float getVec() const { return fVec; }
    float getLastVec() const { return fLastVec; }
    float getGravity() const { return fGravity; }
    float getBaseGravity() const { return fBaseGravity; }
    float getRiseFrames() const { return fRiseFrames; }
    float getSquash() const { return fSquash; }

    // ---- state ----
    bool isMoveable() const { return bMoveable; }
    bool isRotateable() const { return bRotateable; }
    bool isCrossing() const { return bInCross; }
    bool isCheckable() const { return bCheckable; }
    bool isCoinAble() const { return bCoinAble; }
    bool isDie() const { return bDead; }
    // Dead until reset; also sets the app state's bDie.
    void setDie();
    // Moveable and rotateable; not crossing, no window open, not dead.
    void resetData();
    void setCheckable() { bCheckable = true; }
    void resetCheckable() { bCheckable = false; }
    void setCoinable() { bCoinAble = true; }
    void resetCoinable() { bCoinAble = false; }

    // ---- actions ----
    // The bounce: 0.14 s on the spring (not moveable, not rotateable, app state's bInTouch set), then
    // touchCall launches it.
    void touchSpring();
    // Leaves the spring: up picture, launch speed, moveable and rotateable again; in the tutorial the
    // bounce after the third crossing posts "msg_help_playable".
    void touchCall();
    // The crossing: 0.36 s, hit window 0.10-0.18 s, coin window 0.18-0.24 s, then rotateCall.
    void showCircleFrame();
    // End of a crossing: counted and falling on unless the hero died meanwhile; clears bCrossing always.
    void rotateCall();
    void showUpFrame();
    void showDownFrame();
    // The idle animation (standing in the menu).
    void showNormal();
    // Game over: the lose animation, the burst 0.5 s later.
    void showDie();
    void showDieAnim();
    // Stops everything on body, hero and trail; the body turns upright.
    void endAllAnim();
    // Start of a round: up picture.
    void start();

    engine::Sprite* getBody() const { return pBody; }
    engine::Sprite* getTrail() const { return pTrail; }

    // Class-wide: the highest y of the hero's centre, the launch speed, the resting points on the spring.
    static float f_top;
    static float f_maxVec;
    static engine::Point startPos;
    static engine::Point helpStartPos;

private:
    Hero() = default;
    bool initHero(int n);
    void initAnims();
    void deriveFromTop(float startY);
    // The body's still pictures, named once per hero so a bounce formats no name.
    enum BodyFrame { kTouchFrame, kUpFrame, kDownFrame, kCircleFrame, kBodyFrames };
    std::string frameName(const char* suffix) const;
    void showBodyFrame(BodyFrame frame);
    // The actions of a bounce, a crossing and a death, built once and run again each time.
    void initSequences();
    // The bounce's squash for the current fSquash, unless built for it already.
    void buildBounce();

    static Hero* m_instance;

    int iHeroIndex = 1;
    float fBaseGravity = 1.0f;
    float fRiseFrames = 0.0f;
    float fVec = 0.0f;
    float fGravity = 1.0f;
    float fLastVec = 0.0f;
    float fSquash = 0.0f;
    bool bMoveable = true;
    bool bRotateable = true;
    bool bInCross = false;
    bool bCheckable = false;
    bool bCoinAble = false;
    bool bDead = false;
    int iCount = 0;
    engine::Sprite* pBody = nullptr;  // child
    engine::Sprite* pTrail = nullptr; // child
    engine::RefPtr<engine::Animate> pNormalAnim;
    engine::RefPtr<engine::Animate> pTouchAnim;
    engine::RefPtr<engine::Animate> pMoveAnim;
    engine::RefPtr<engine::Animate> pLoseAnim;
    engine::RefPtr<engine::Animate> pFailAnim;
    engine::RefPtr<engine::Animate> pCircleAnim; // spinning-frame heroes only
    std::array<std::string, kBodyFrames> bodyFrameNames;
    engine::RefPtr<engine::Action> pBounce;
    float fBounceSquash = 0.0f; // the squash pBounce was built for
    engine::RefPtr<engine::Action> pCrossWindows;
    engine::RefPtr<engine::Action> pCrossFigure; // still-picture heroes only
    engine::RefPtr<engine::Action> pDieDelay;
    engine::RefPtr<engine::Action> pDieFade;
    engine::RefPtr<engine::Action> pBurst;
    engine::RefPtr<engine::Action> pParticleLife;
    // A death's burst and particles, built once and put up again at each death.
    engine::RefPtr<engine::Sprite> pBurstSprite;
    engine::RefPtr<engine::ParticleSystem> pDieParticles; // null when the particle file is unusable
};

} // namespace game

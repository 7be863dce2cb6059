/*
 * Builds the one player figure and takes it through bounce, crossing and death. initHero makes the
 * body, the trail and the action sequences once; later methods rerun them, and callbacks at the
 * sequences' ends move the state on: touchSpring locks movement until touchCall, showCircleFrame
 * until rotateCall, and showDie leads to showDieAnim after a delay. Launch and fall speeds derive
 * from f_top, the start height and the gravity, so they have to be computed again when a start
 * position changes. Flags in AppState are kept in step when one exists.
 */
#include "game/kit/Hero.h"

#include "engine/actions/CallFuncN.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/app/AppState.h"
#include "game/app/CommFunc.h"
#include "game/app/GameApplication.h"
#include "game/app/NotificationNames.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/kit/ScreenParts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

namespace {

constexpr int kFallbackHero = 1;
// The body's top edge stays this far below the top of the screen.
constexpr float kTopMargin = 10.0f;
// The tutorial's top is lowered by this much more.
constexpr float kHelpTopDrop = 200.0f;
// Launches at 98 percent of the speed that would just reach f_top; height goes with the square of
// speed, so the hero rises about 96 percent of the way.
constexpr float kLaunchFactor = 0.98f;
constexpr float kDieSpriteScale = 1.5f;
constexpr float kDieParticleLife = 0.4f;
// The tutorial lets the player go after this many crossings.
constexpr int kHelpPlayableCount = 3;

float visibleHeight() {
    return engine::Director::getInstance()->getVisibleSize().height;
}

// A length given in points of the 1920-high design window, at the window's real height.
float winH(float designPoints) {
    // With a window 960 high, 10 design points become 5.
    return engine::Director::getInstance()->getWinSize().height * designPoints /
           GameApplication::kDesignHeight;
}

// Counts as normal play while no AppState exists.
bool inHelp() {
    const AppState* app = AppState::current();
    return app != nullptr && app->bInHelp;
}

// Named once, so a bounce or a crossing makes no string.
const std::string kCrossSound = "Music/snd_cross.mp3";
const std::string kJumpSound = "Music/snd_tiao.mp3";
const std::string kDieSound = "Music/snd_die.mp3";

// Heroes whose crossing turns one still picture by 20 degrees per step; the others hold it still.
bool holdsStillCrossFrame(int hero) {
    // True makes initSequences use a plain delay for the crossing; false gives the stepped
    // turning.
    return hero == 15 || hero == 20 || hero == 24 || hero == 27;
}

// Spinning frames "hero_%d_circle_%d.png" the hero has.
int circleFrameCount(int hero) {
    if (hero == 13) return 2;
    if (hero == 19) return 3;
    return 4;
}

// Looks up a single frame, the first touch picture, and takes it as proof of the hero's whole set.
bool hasFrames(int hero) {
    char name[48];
    std::snprintf(name, sizeof name, "hero_%d_touch_1.png", hero);
    return engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name) != nullptr;
}

} // namespace

// f_top is the height of the hero's centre at which the scaled body's top edge reaches the margin.
// It is class-wide and overwritten whenever a hero is initialised.
float Hero::f_top = 0.0f;
float Hero::f_maxVec = 0.0f;
engine::Point Hero::startPos;
engine::Point Hero::helpStartPos;
// Owns one reference, separate from the one a parent node holds.
Hero* Hero::m_instance = nullptr;

Hero* Hero::getInstance() {
    // Creation fills m_instance itself; a saved index without frames ends up as the fallback hero.
    if (m_instance == nullptr) createHeroByIndex(UserDefault::getIntCfgByKey(SettingsKeys::USER_CURHERO, 0));
    return m_instance;
}

// Replaces the instance only after the new hero is fully built; if initHero fails, the old one
// stays and is returned.
Hero* Hero::createHeroByIndex(int n) {
    if (n != kFallbackHero && !hasFrames(n)) {
        ENGINE_LOG("Hero: no frames for hero %d, showing hero %d", n, kFallbackHero);
        n = kFallbackHero;
    }
    auto* hero = new Hero();
    if (!hero->initHero(n)) {
        hero->release();
        return m_instance;
    }
    // The reference from new is the instance slot's.
    if (m_instance != nullptr) m_instance->release();
    m_instance = hero;
    // The idle sheet shows from the next frame on: decoded on a worker meanwhile, not then on this thread.
    const std::string idle = "hero_d_" + std::to_string(hero->iHeroIndex) + "_0.png";
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(idle)) {
        engine::TextureCache::getInstance().prefetch(frame->getTexture());
    }
    hero->showNormal();
    return hero;
}

// Takes the old hero off its parent before replacing it. The new one is not added anywhere, so the
// caller has to add and place it.
Hero* Hero::changeHero(int n) {
    if (m_instance != nullptr) {
        m_instance->pNormalAnim = nullptr;
        m_instance->pTouchAnim = nullptr;
        m_instance->pLoseAnim = nullptr;
        m_instance->pMoveAnim = nullptr;
        m_instance->pCircleAnim = nullptr;
        m_instance->removeFromParent();
    }
    return createHeroByIndex(n);
}

void Hero::destroyInstance() {
    if (m_instance == nullptr) return;
    Hero* hero = m_instance;
    // The slot is emptied before the release, so code running during destruction finds no
    // half-destroyed hero in it.
    m_instance = nullptr;
    hero->release();
}

engine::Point Hero::getStartPos() {
    return inHelp() ? helpStartPos : startPos;
}

bool Hero::initHero(int n) {
    if (!Sprite::init()) return false;
    // The index comes first because the animations and frame names are made from it, and initAnims
    // precedes initSequences, which wraps pFailAnim.
    iHeroIndex = n;
    initAnims();
    // showBodyFrame indexes this list by BodyFrame, so the order here has to match that enum.
    bodyFrameNames = {frameName("touch_1"), frameName("move_up"), frameName("move_down"),
                      frameName("circle")};
    initSequences();

    pBody = engine::Sprite::createWithSpriteFrameName(bodyFrameNames[kTouchFrame]);
    // An empty sprite takes the place of a missing picture, as the other methods use pBody without
    // a check.
    if (pBody == nullptr) pBody = engine::Sprite::create();
    pBody->setScale(kBodyScale);
    const engine::Size size = pBody->getContentSize();
    // This is the unscaled size, which is why the height calculations multiply by kBodyScale; it
    // must be set before initData reads it.
    setContentSize(size);
    pBody->setPosition(size.width / 2, size.height / 2);
    addChild(pBody);

    initData();

    pTrail = engine::Sprite::create();
    pTrail->setScale(kTrailScale);
    pTrail->setOpacity(kTrailOpacity);
    pTrail->setVisible(false);
    // The trail sits at a fifth of the width and half the height, with two heroes adjusted for
    // their own pictures.
    engine::Point trailPos{size.width / 5, size.height / 2};
    if (n == 13) trailPos.x = size.width / 3;
    if (n == 19) trailPos.y += winH(10.0f);
    pTrail->setPosition(trailPos);
    // Behind the body: the trail streams out of the hero's back.
    addChild(pTrail, -1, kTrailTag);
    return true;
}

void Hero::initAnims() {
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "hero_d_%d_", iHeroIndex);
    pNormalAnim = CommFunc::createAnimateWithFrameName1(prefix, 8, 0.08f, true, 0);
    std::snprintf(prefix, sizeof prefix, "hero_%d_touch", iHeroIndex);
    pTouchAnim = CommFunc::createHeroTouchAnimate(prefix, 0.06f);
    pMoveAnim = CommFunc::createAnimate("move_anim", 3, 0.08f, true);
    std::snprintf(prefix, sizeof prefix, "hero_%d_lose", iHeroIndex);
    pLoseAnim = CommFunc::createAnimate(prefix, 2, 0.1f, true);
    pFailAnim = CommFunc::createAnimate("fail", 5, 0.1f, false);
    // pCircleAnim stays null for the other heroes, which cross with pCrossFigure instead.
    if (CommFunc::isRotateAnim(iHeroIndex)) {
        std::snprintf(prefix, sizeof prefix, "hero_%d_circle", iHeroIndex);
        pCircleAnim = CommFunc::createAnimate(prefix, circleFrameCount(iHeroIndex), 0.08f, true);
    }
}

std::string Hero::frameName(const char* suffix) const {
    char name[48];
    std::snprintf(name, sizeof name, "hero_%d_%s.png", iHeroIndex, suffix);
    return name;
}

void Hero::showBodyFrame(BodyFrame frame) {
    pBody->setSpriteFrame(bodyFrameNames[frame]);
}

// Builds the sequences that later methods run again and again, and ties each stage of a crossing
// or a death to the method that ends it.
void Hero::initSequences() {
    // The callbacks reach the hero through the node running the action (the hero, or its body), so the
    // actions hold no pointer of their own to it.
    auto call = [](void (Hero::*member)()) {
        return engine::CallFuncN::create(
            [member](engine::Node* node) { (static_cast<Hero*>(node)->*member)(); });
    };
    // For actions run by the body, whose parent is the hero; running one on the hero itself would
    // make the cast wrong.
    auto callParent = [](void (Hero::*member)()) {
        return engine::CallFuncN::create(
            [member](engine::Node* node) { (static_cast<Hero*>(node->getParent())->*member)(); });
    };
    const bool spinning = CommFunc::isRotateAnim(iHeroIndex);
    // What remains of the crossing after the delay and both windows, so that all four parts add up
    // to kCrossDuration.
    constexpr float kAfterCoinWindow =
        kCrossDuration - kHitWindowStart - kHitWindowLength - kCoinWindowLength;
    // Runs on the hero: first the hit window opens and closes, then the coin window. A spinning
    // hero ends its crossing here; for the others the last two entries are null and pCrossFigure
    // calls rotateCall.
    pCrossWindows = engine::Sequence::create(
        engine::DelayTime::create(kHitWindowStart), call(&Hero::setCheckable),
        engine::DelayTime::create(kHitWindowLength), call(&Hero::resetCheckable), call(&Hero::setCoinable),
        engine::DelayTime::create(kCoinWindowLength), call(&Hero::resetCoinable),
        spinning ? engine::DelayTime::create(kAfterCoinWindow) : nullptr,
        spinning ? call(&Hero::rotateCall) : nullptr);
    if (!spinning) {
        // 36 steps of 20 degrees make 720, two full turns within kCrossDuration.
        constexpr int kTurns = 36;
        engine::FiniteTimeAction* figure =
            holdsStillCrossFrame(iHeroIndex)
                ? static_cast<engine::FiniteTimeAction*>(engine::DelayTime::create(kCrossDuration))
                : engine::Repeat::create(engine::RotateBy::create(kCrossDuration / kTurns, 20.0f), kTurns);
        pCrossFigure = engine::Sequence::create(figure, callParent(&Hero::rotateCall));
    }
    pDieDelay = engine::Sequence::create(engine::DelayTime::create(kDieAnimDelay), call(&Hero::showDieAnim));
    pDieFade = engine::FadeOut::create(0.1f);
    auto removeSelf = [] {
        return engine::CallFuncN::create([](engine::Node* node) { node->removeFromParent(); });
    };
    // The burst and the particles take themselves off the hero when done, while the members keep
    // both nodes for the next death.
    pBurst = engine::Sequence::create(pFailAnim.get(), removeSelf());
    pParticleLife = engine::Sequence::create(engine::DelayTime::create(kDieParticleLife), removeSelf());
    pBurstSprite = engine::Sprite::create();
    pBurstSprite->setScale(kDieSpriteScale);
    pDieParticles = engine::ParticleSystem::create("hero/hero_die.plist");
    // The body, the trail, the burst and the particles.
    reserveChildren(4);
}

// Derives the flight from the distance between start line and f_top. With a rise of 200 and
// gravity 1, sqrt(400) gives 20 frames, f_maxVec 20 and a launch speed of 19.6. It also resets the
// state flags and builds the bounce.
void Hero::deriveFromTop(float startY) {
    fGravity = fBaseGravity;
    // A layout with the start line above the top would have no rise at all.
    const float rise = std::max(f_top - startY, 0.0f);
    fRiseFrames = std::floor(std::sqrt(2.0f * rise / fBaseGravity));
    f_maxVec = fRiseFrames * fGravity;
    fVec = fLastVec = kLaunchFactor * std::sqrt(2.0f * fGravity * rise);
    resetData();
    // Scales with the screen: 42 at a visible height of 800, 84 at 1600.
    fSquash = visibleHeight() * 42.0f / 800.0f;
    // Built with the squash, so that the first bounce builds nothing.
    buildBounce();
}

void Hero::initData() {
    fBaseGravity = 1.0f;
    iCount = 0;
    // Half the scaled body height is taken off because positions refer to the hero's centre.
    f_top = visibleHeight() - getContentSize().height * kBodyScale * 0.5f - winH(kTopMargin);
    deriveFromTop(startPos.y);
}

// Puts the hero back on the start line for a new round, without the remains of a death or an
// interrupted crossing.
void Hero::reset() {
    iCount = 0;
    initData();
    // Needs the f_top just set by initData and replaces its launch speed with one for a rise
    // shorter by the top margin.
    fVec = fLastVec =
        kLaunchFactor * std::sqrt(2.0f * fGravity * std::max(f_top - startPos.y - winH(kTopMargin), 0.0f));
    resetData();
    setPosition(startPos);
    removeChildByTag(kDieSpriteTag);
    removeChildByTag(kDieParticleTag);
    pBody->removeAllChildren();
    pBody->setOpacity(255);
    pBody->stopAllActions();
    pBody->setRotation(0.0f);
    showBodyFrame(kTouchFrame);
    pBody->setPosition(getContentSize().width / 2, getContentSize().height / 2);
}

// Like initData, but follows the tutorial when it is on: the top is lowered and the rise is
// measured from helpStartPos.
void Hero::changeData() {
    fBaseGravity = 1.0f;
    iCount = 0;
    f_top = visibleHeight() - getContentSize().height * kBodyScale * 0.5f - winH(kTopMargin);
    const bool help = inHelp();
    if (help) f_top -= winH(kHelpTopDrop);
    deriveFromTop(help ? helpStartPos.y : startPos.y);
}

// Raises the gravity by one step while the top stays where it is. With a rise of 200, gravity 2
// gives floor(sqrt(200)) = 14 frames and f_maxVec 28 instead of 20 and 20: quicker bounces to
// about the same height. The current speed is untouched, so this can happen in mid-flight.
void Hero::updateData() {
    fBaseGravity += kGravityStep;
    fGravity = fBaseGravity;
    fRiseFrames = std::floor(std::sqrt(2.0f * std::max(f_top - startPos.y, 0.0f) / fBaseGravity));
    f_maxVec = fRiseFrames * fGravity;
}

// One step of flight: 19.6 at gravity 1 becomes 18.6, and fLastVec keeps the 19.6. An fGravity
// that differs from the base applies to this step and is then set back.
void Hero::updateVec() {
    fLastVec = fVec;
    fVec -= fGravity;
    if (fGravity != fBaseGravity) fGravity = fBaseGravity;
}

// The speed of a fall that began at rest at f_top, negative because it points down: 50 below the
// top at gravity 1 gives -10. At or above the top it is zero.
float Hero::getVecByPos(float y) const {
    return -std::sqrt(2.0f * fGravity * std::max(f_top - y, 0.0f));
}

void Hero::setDie() {
    bDead = true;
    if (AppState* app = AppState::current()) app->bDie = true;
}

// Restores the hero's own flags for free flight; the flags in AppState are left alone.
void Hero::resetData() {
    bMoveable = true;
    bRotateable = true;
    bInCross = false;
    bCheckable = false;
    bCoinAble = false;
    bDead = false;
}

void Hero::touchSpring() {
    if (AppState* app = AppState::current()) app->bInTouch = true;
    // Neither moving nor crossing is allowed until touchCall, at the end of the squash, gives both
    // back.
    bRotateable = bMoveable = false;
    // The touch frames play alongside the squash and are cut when the hero leaves the spring, so the
    // rest is the squash's 0.14 s however long the frames would run.
    pBody->runAction(pTouchAnim.get());
    buildBounce();
    pBody->runAction(pBounce.get());
}

void Hero::buildBounce() {
    // The sequence depends only on fSquash, so it is rebuilt just when that has changed.
    if (pBounce && fBounceSquash == fSquash) return;
    fBounceSquash = fSquash;
    // Equal moves down and up bring the body back to its place; the hero node itself does not
    // move.
    pBounce = engine::Sequence::create(engine::MoveBy::create(kSquashDownTime, {0.0f, -fSquash}),
                                       engine::MoveBy::create(kSquashUpTime, {0.0f, fSquash}),
                                       engine::CallFuncN::create([](engine::Node* body) {
                                           static_cast<Hero*>(body->getParent())->touchCall();
                                       }));
}

void Hero::touchCall() {
    // Stopped before the rising picture is set, or the next touch frame would replace it.
    pBody->stopAction(pTouchAnim.get());
    showUpFrame();
    setMaxVec();
    bMoveable = bRotateable = true;
    // Sent on leaving a spring while the count is exactly three.
    if (inHelp() && iCount == kHelpPlayableCount)
        engine::NotificationCenter::getInstance()->postNotification(notify::kHelpPlayable);
}

// Starts a crossing as parallel actions: the windows on the hero, the figure on the body and the
// streaming trail.
void Hero::showCircleFrame() {
    // rotateCall returns bMoveable but not bRotateable, so a second crossing has to wait for the
    // next spring or a reset.
    bRotateable = bMoveable = false;
    bInCross = true;
    ScreenParts::playEffect(kCrossSound);

    runAction(pCrossWindows.get());
    if (pCrossFigure) {
        showBodyFrame(kCircleFrame);
        pBody->runAction(pCrossFigure.get());
    } else {
        // The spinning animation has no callback of its own; the windows sequence on the hero ends
        // it through rotateCall.
        pBody->runAction(pCircleAnim.get());
    }

    pTrail->setVisible(true);
    pTrail->runAction(pMoveAnim.get());
}

void Hero::rotateCall() {
    pTrail->stopAllActions();
    pTrail->setVisible(false);
    pTrail->setOpacity(kTrailOpacity);
    // A dead hero keeps its losing picture and its count; only the trail and the crossing flag are
    // tidied up.
    if (!bDead) {
        if (CommFunc::isRotateAnim(iHeroIndex)) pBody->stopAllActions();
        ++iCount;
        bMoveable = true;
        bInCross = false;
        // Flight resumes as a fall, at the speed a drop from the top would have at this height.
        fVec = getVecByPos(getPositionY());
        pBody->setRotation(0.0f);
        showDownFrame();
    }
    if (AppState* app = AppState::current()) app->bCrossing = false;
}

void Hero::showUpFrame() {
    ScreenParts::playEffect(kJumpSound);
    showBodyFrame(kUpFrame);
}

void Hero::showDownFrame() {
    showBodyFrame(kDownFrame);
}

void Hero::showNormal() {
    // From its first frame again when it was already running.
    pBody->stopAction(pNormalAnim.get());
    pBody->runAction(pNormalAnim.get());
}

void Hero::showDie() {
    if (AppState* app = AppState::current()) app->bCrossing = false;
    bMoveable = false;
    // This also cancels a bounce or crossing figure on the body, along with its callback. The
    // windows sequence runs on the hero and goes on, so a spinning hero may still reach
    // rotateCall, where bDead set by setDie protects the picture.
    pBody->stopAllActions();
    pTrail->stopAllActions();
    pTrail->setVisible(false);
    pBody->setRotation(0.0f);
    pBody->runAction(pLoseAnim.get());
    // Runs on the hero, so clearing the body's actions does not cancel it.
    runAction(pDieDelay.get());
    ScreenParts::playEffect(kDieSound);
}

void Hero::showDieAnim() {
    // Ends the losing animation so that the body can fade out under the burst.
    pBody->stopAllActions();
    pBody->runAction(pDieFade.get());

    // Put up as new: no picture until the burst's first frame, no particles yet.
    removeChildByTag(kDieSpriteTag);
    // The same sprite serves every death, so an earlier burst is detached, stopped and blanked
    // before it is added again.
    pBurstSprite->stopAllActions();
    pBurstSprite->init();
    pBurstSprite->setPosition(pBody->getPosition());
    addChild(pBurstSprite.get(), 0, kDieSpriteTag);
    pBurstSprite->runAction(pBurst.get());

    // Without a particle system the death shows the burst alone.
    if (pDieParticles) {
        removeChildByTag(kDieParticleTag);
        pDieParticles->stopAllActions();
        // The system is reused too, so its emission has to start over.
        pDieParticles->resetSystem();
        pDieParticles->setPosition(pBody->getPosition());
        addChild(pDieParticles.get(), 0, kDieParticleTag);
        pDieParticles->runAction(pParticleLife.get());
    }
}

void Hero::endAllAnim() {
    pBody->stopAllActions();
    // Cancels the windows and the death delay before their callbacks can run. Flags such as
    // bMoveable and bInCross keep their values until resetData.
    stopAllActions();
    pTrail->stopAllActions();
    pTrail->setVisible(false);
    pBody->setRotation(0.0f);
}

void Hero::start() {
    // Stops the idle animation, which would otherwise replace the rising picture with its next
    // frame.
    pBody->stopAllActions();
    showUpFrame();
}

} // namespace game

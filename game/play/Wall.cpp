/*
 * Runs one wall through its life: built once, then given new row values again and again without
 * rebuilding its motions or its coin. store keeps the row values, placeHalves puts the halves at
 * the resting opening, initData works out the speed, heights and times, initCoin draws a coin from
 * the upper half's position, and move starts the motion. reuse and reset stop the old motion
 * before they place the halves. f_Speed and i_Index are shared by all walls, so setting up one
 * wall can change the speed of those set up after it.
 */
#include "game/play/Wall.h"

#include "engine/actions/CallFuncN.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/ParticleSystem.h"
#include "game/app/GameApplication.h"
#include "game/app/NotificationNames.h"
#include "game/kit/ScreenParts.h"
#include "game/play/Coin.h"
#include "game/play/Fire.h"

#include <array>
#include <string>

namespace game {

namespace {

// The speed rises at the wall counters kFirstStep, +kStepEvery, ... up to kFirstStep + kStepSpan.
constexpr int kFirstStep = 11;
constexpr int kStepSpan = 45;
constexpr int kStepEvery = 5;
constexpr float kBaseSpeedShare = 1.0f / 6.0f; // of H per second
constexpr float kStepShare = 1.0f / 30.0f;     // of H per second, per step
// Type 2: lowest point of the opening's lower edge, as a share of the window height.
constexpr float kSlideLowShare = 0.4375f;
// Tutorial: the sliding opening stays below the title bar, 300 of the 1920 design points.
constexpr float kHelpTopBar = 300.0f / GameApplication::kDesignHeight;
// Type 3: each half travels this share of the opening, at this share of the speed.
constexpr float kCloseShare = 0.5f;
constexpr float kHelpCloseShare = 0.25f;
constexpr float kCloseSpeedShare = 0.5f;

// Coin slots down the opening: slot 0 counts as slot 1, slot 5 rests on the lower half.
constexpr int kCoinSlotSteps = 5;
constexpr unsigned kCoinDraws = 11;
constexpr std::array<int, 6> kCoinSlotWeights = {250, 125, 125, 125, 125, 250};
constexpr unsigned kCoinSlotTotal = 1000;
constexpr float kHelpCoinHeightShare = 0.6f;
// Coin pick-up: the coin counts a tenth larger than its picture.
constexpr double kCoinReach = 0.5 * 1.1;
constexpr const char* kCoinParticles = "lizi/getcoin.plist";
constexpr float kCoinParticlesLife = 0.2f;
// Named once, so that taking a coin builds no text.
const std::string kCoinSound = "Music/snd_getbiao.mp3";

float visibleHeight() {
    return engine::Director::getInstance()->getVisibleSize().height;
}

float windowHeight() {
    return engine::Director::getInstance()->getWinSize().height;
}

} // namespace

float Wall::f_Speed = 0.0f;
int Wall::i_Index = 0;

Wall* Wall::createWithType(float fHoleTop, float fHoleSize, float fCoinRate, int iWallType) {
    auto* wall = new Wall();
    wall->store(fHoleTop, fHoleSize, fCoinRate, iWallType);
    Wall* created = finishCreate(wall, wall->init());
    // Counted only after init, so a wall being built sees the count of walls before it, while
    // reuse and reset count first and see themselves included.
    if (created != nullptr) ++i_Index;
    return created;
}

void Wall::clearData() {
    i_Index = 0;
    f_Speed = visibleHeight() * kBaseSpeedShare;
}

void Wall::store(float holeTop, float holeSize, float coinRate, int wallType) {
    fHoleTop = holeTop;
    fHoleSize = holeSize;
    fCoinRate = coinRate;
    iWallType = wallType;
}

bool Wall::init() {
    if (!Sprite::init()) return false;
    // This resets the shared speed, so building a wall in the middle of a round would drop the
    // speed steps already reached.
    f_Speed = visibleHeight() * kBaseSpeedShare;
    // The halves, the coin and its particles.
    reserveChildren(4);
    buildMotion<engine::MoveTo>(slideTop);
    buildMotion<engine::MoveTo>(slideBottom);
    buildMotion<engine::MoveBy>(closeTop);
    buildMotion<engine::MoveBy>(closeBottom);
    pSpareCoin = Coin::create();
    pCoinParticles = engine::ParticleSystem::create(kCoinParticles);
    pCoinParticlesLife = engine::Sequence::create(
        engine::DelayTime::create(kCoinParticlesLife),
        engine::CallFuncN::create([](engine::Node* node) { node->removeFromParent(); }));
    // initSprite needs the targets from initData, and initCoin needs the position of the upper
    // half.
    initData();
    initSprite();
    initCoin();
    return true;
}

float Wall::topHeight() const {
    if (pTopFire != nullptr) return pTopFire->getContentSize().height;
    return Fire::BODY_SIZE[Fire::themeSlot(ScreenParts::state().iThemeIndex)].height;
}

void Wall::initData() {
    const float h = visibleHeight();
    const int step = i_Index - kFirstStep;
    // Steps fall at counts 11, 16 and so on to 56, ten in all, which together take the speed from
    // H / 6 to H / 2.
    if (step >= 0 && step <= kStepSpan && step % kStepEvery == 0 && !ScreenParts::state().bInHelp)
        f_Speed += h * kStepShare;

    const float topH = topHeight();
    if (iWallType == 2) {
        // With H and the window at 960, an opening of 0.25 and speed 160, outside the tutorial,
        // the lower tip slides between 720 and 420 and the upper tip between 960 and 660. Both
        // cover 300 points in 1.875 s, so the opening keeps its size.
        fBottomLowY = windowHeight() * kSlideLowShare;
        fTopHighY = h + topH;
        if (ScreenParts::state().bInHelp) fTopHighY -= windowHeight() * kHelpTopBar;
        fBottomHighY = fTopHighY - h * fHoleSize - topH;
        fTopLowY = fBottomLowY + h * fHoleSize + topH;
        fTopTime = fBottomTime = (fTopHighY - fTopLowY) / f_Speed;
    } else if (iWallType == 3) {
        // Half the opening for each half makes the tips meet. With H 960, an opening of 0.25 and
        // speed 160, that is 120 points at 80 per second, 1.5 s.
        fTopShift = fBottomShift = h * kCloseShare * fHoleSize;
        fTopTime = fBottomTime = fTopShift / (f_Speed * kCloseSpeedShare);
    }
}

void Wall::placeHalves() {
    const float h = visibleHeight();
    const float topH = topHeight();
    const float topY = (1.0f - fHoleTop) * h + topH;
    pTopFire->setPositionY(topY);
    pBottomFire->setPositionY(topY - h * fHoleSize - topH);
}

void Wall::centreHalves() {
    // The wall is as wide as its halves, and they stand at its centre line (where its coin goes too).
    const float width = pTopFire->getContentSize().width;
    setContentSize({width, visibleHeight()});
    pTopFire->setPositionX(width / 2);
    pBottomFire->setPositionX(width / 2);
}

void Wall::initSprite() {
    pTopFire = Fire::create(0);
    pBottomFire = Fire::create(0);
    pTopFire->setRotation(180.0f);
    addChild(pTopFire, kHalfZ);
    addChild(pBottomFire, kHalfZ);
    // Turned about its lower edge, the upper half hangs down from its position by its own height,
    // which is why topH is added to its heights. The lower half has its tip at its position.
    pTopFire->setAnchorPoint({0.5f, 0.0f});
    pBottomFire->setAnchorPoint({0.5f, 1.0f});
    centreHalves();
    placeHalves();
    if (iWallType != 1) move();
}

void Wall::initCoin() {
    pCoin = nullptr;
    const AppState& state = ScreenParts::state();
    if (state.bInPVP || state.bInVS || state.bInRevenge || fCoinRate <= 0.0f) return;
    const unsigned r = engine::Random::random() % kCoinDraws;
    // r runs from 0 to 10, so a rate of 0.5 lets 0 to 5 through, 6 draws of 11, and a rate of 1
    // lets all of them through.
    if (static_cast<float>(r) > fCoinRate * 10.0f) return;

    // The coin last taken off is put up again: a recycled wall builds none.
    // One coin per wall, built with it and put up again each time.
    Coin* coin = pSpareCoin.get();
    if (coin == nullptr) return;
    coin->setAble(true);
    pCoin = coin;
    addChild(pCoin, kCoinZ, kCoinTag);

    const float coinH = pCoin->getContentSize().height;
    // For an opening of 240 points and a coin 40 high, step is 40: slot 1 puts the coin's centre
    // 60 below the upper tip, slot 5 puts it 220 below, with its lower edge on the lower half.
    const float step = (fHoleSize * visibleHeight() - coinH) / kCoinSlotSteps;
    int k = static_cast<int>(engine::Random::random() % kCoinSlotTotal);
    int slot = 0;
    for (; slot < static_cast<int>(kCoinSlotWeights.size()); ++slot) {
        // Each weight passed is taken off k: 400 becomes 150, then 25, which stops at slot 2.
        if (k <= kCoinSlotWeights[slot]) break;
        k -= kCoinSlotWeights[slot];
    }
    if (slot == 0) slot = 1;
    const engine::Point& top = pTopFire->getPosition();
    pCoin->setPosition(top + engine::Point{0.0f, -coinH / 2 - static_cast<float>(slot) * step - topHeight()});
    if (state.bInHelp) pCoin->setPosition(top.x, windowHeight() * kHelpCoinHeightShare);
}

void Wall::move() {
    const float x = pTopFire->getContentSize().width / 2;
    if (iWallType == 2) {
        runMotion(pTopFire, slideTop, fTopTime, {x, fTopHighY}, {x, fTopLowY});
        runMotion(pBottomFire, slideBottom, fBottomTime, {x, fBottomHighY}, {x, fBottomLowY});
    } else if (iWallType == 3) {
        // The time from initData stays, so half the distance also means half the speed.
        if (ScreenParts::state().bInHelp)
            fTopShift = fBottomShift = visibleHeight() * kHelpCloseShare * fHoleSize;
        runMotion(pTopFire, closeTop, fTopTime, {0.0f, -fTopShift}, {0.0f, fTopShift});
        runMotion(pBottomFire, closeBottom, fBottomTime, {0.0f, fBottomShift}, {0.0f, -fBottomShift});
    }
}

template <typename Move> void Wall::buildMotion(Motion& motion) {
    motion.there = Move::create(0.0f, {});
    motion.back = Move::create(0.0f, {});
    motion.round = engine::Sequence::create(motion.there.get(), motion.back.get());
    motion.forever = engine::RepeatForever::create(motion.round.get());
}

void Wall::runMotion(Fire* half, Motion& motion, float time, const engine::Point& there,
                     const engine::Point& back) {
    motion.there->retarget(time, there);
    motion.back->retarget(time, back);
    // Comes after both legs, so that the sequence takes up their new times. The half must not
    // still be running this motion, which is why reuse and reset stop the halves first.
    motion.round->retime();
    half->runAction(motion.forever.get());
}

bool Wall::isContainPos(const engine::Point& p) const {
    return pTopFire->containPos(p) || pBottomFire->containPos(p);
}

void Wall::checkGetCoin(const engine::Point& upper, const engine::Point& lower) {
    if (pCoin == nullptr || !pCoin->isAble()) return;
    const engine::Point u = convertToNodeSpace(upper);
    const engine::Point l = convertToNodeSpace(lower);
    const double r = static_cast<double>(pCoin->getContentSize().height) * kCoinReach;
    const double cx = pCoin->getPositionX();
    const double cy = pCoin->getPositionY();
    // For a coin 40 high r is 22. Nothing is taken until the upper point has reached the coin's
    // right edge, widened by the extra reach.
    if (u.x < cx + r) return;
    // The three cases together make up a vertical overlap. For a coin band from 78 to 122, a probe
    // from 110 to 150 covers the top edge, one from 60 to 90 the bottom edge, and one from 90 to
    // 110 lies within.
    const bool spansTop = u.y >= cy + r && l.y <= cy + r;
    const bool spansBottom = u.y >= cy - r && l.y <= cy - r;
    const bool within = cy + r >= u.y && cy - r <= l.y;
    if (!spansTop && !spansBottom && !within) return;

    if (pCoinParticles) {
        // An earlier coin's burst may still be attached with its removal pending, so both are
        // undone before the system is added and run again.
        if (pCoinParticles->getParent()) pCoinParticles->removeFromParent();
        pCoinParticles->stopAllActions();
        pCoinParticles->resetSystem();
        pCoinParticles->setPosition(pCoin->getPosition());
        addChild(pCoinParticles.get());
        pCoinParticles->runAction(pCoinParticlesLife.get());
    }
    pCoin->setAble(false);
    ScreenParts::playEffect(kCoinSound);
    if (!ScreenParts::state().bInHelp)
        engine::NotificationCenter::getInstance()->postNotification(notify::kUpdateCoin);
}

void Wall::stopHalves() {
    pTopFire->stopAllActions();
    pBottomFire->stopAllActions();
}

void Wall::reuse() {
    ++i_Index;
    const auto& queue = ScreenParts::state().arrWallInfos;
    if (queue.empty()) {
        ENGINE_LOG("Wall: no course row queued, the wall keeps its opening");
    } else {
        // The front row is read here and left in the queue.
        const WallInfo& row = *queue.front();
        store(row.fHoleTop, row.fHoleSize, row.fCoinRate, row.iWallType);
    }
    stopHalves();
    placeHalves();
    initData();
    resetCoin();
    move();
}

void Wall::reset(float holeTop, float holeSize, float coinRate, int wallType) {
    ++i_Index;
    store(holeTop, holeSize, coinRate, wallType);
    stopHalves();
    pTopFire->reset();
    pBottomFire->reset();
    pTopFire->setRotation(180.0f);
    pTopFire->setAnchorPoint({0.5f, 0.0f});
    pBottomFire->setAnchorPoint({0.5f, 1.0f});
    // A new theme's halves may be wider or narrower than the old ones.
    centreHalves();
    placeHalves();
    initData();
    resetCoin();
    move();
}

void Wall::resetCoin() {
    removeCoin();
    initCoin();
}

void Wall::removeCoin() {
    if (pCoin == nullptr) return;
    // This reference keeps the coin alive through its removal, so that initCoin can put it up
    // again.
    pSpareCoin = pCoin;
    removeChild(pCoin, true);
    pCoin = nullptr;
}

void Wall::endGame() {
    stopAllActions();
    stopHalves();
}

} // namespace game

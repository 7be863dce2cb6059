/*
 * Runs the course as a ring of walls that are moved and refilled in place. Building and reset both
 * give slot 0 a wall without a queue row and fill slots 1 to 3 from rows 0 to 2. A crossing starts
 * in move, which passes the walls to the scroll helper with moveCall as the callback. moveCall
 * then advances the current index, recycles what has left the screen and announces the score.
 */
#include "game/play/WallLayer.h"

#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "game/app/AppState.h"
#include "game/app/NotificationNames.h"
#include "game/play/Wall.h"

namespace game {

namespace {

engine::Size visibleSize() {
    return engine::Director::getInstance()->getVisibleSize();
}

// Row i of the queue, or a still wall without opening (and a log line) when the queue is too short.
engine::RefPtr<WallInfo> rowOrDefault(std::size_t i) {
    // The app state must already exist whenever the layer is built or reset. The RefPtr returned
    // keeps the row alive even if the queue drops it meanwhile.
    const auto& queue = AppState::current()->arrWallInfos;
    if (i < queue.size()) return queue[i];
    ENGINE_LOG("WallLayer: course row %zu not queued", i);
    return WallInfo::create(1.0f, 1.0f, 1, 0, -1, 0, 0.0f, 1);
}

} // namespace

WallLayer* WallLayer::create() {
    auto* layer = new WallLayer();
    return finishCreate(layer, layer->init());
}

bool WallLayer::init() {
    if (!Layer::init()) return false;
    initData();
    initSprite();
    scroll.build(visibleSize().width, &WallLayer::moveCall);
    return true;
}

void WallLayer::initData() {
    ptWallOrigin = {0.0f, visibleSize().height / 2};
    iCurWall = 1;
}

engine::Point WallLayer::slotPosition(int index) const {
    // With a visible width of 1080 the slots lie at x 0, 540, 1080 and 1620.
    return ptWallOrigin + engine::Point{visibleSize().width / 2 * static_cast<float>(index), 0.0f};
}

void WallLayer::initSprite() {
    for (int i = 0; i < kWallCount; ++i) {
        Wall* wall = nullptr;
        if (i == 0) {
            wall = Wall::createWithType(0.0f, 0.0f, 0.0f, 1);
        } else {
            const engine::RefPtr<WallInfo> row = rowOrDefault(static_cast<std::size_t>(i - 1));
            wall = Wall::createWithType(row->fHoleTop, row->fHoleSize, row->fCoinRate, row->iWallType);
        }
        wall->setPosition(slotPosition(i));
        addChild(wall);
        arrWalls[static_cast<std::size_t>(i)] = wall;
    }
}

void WallLayer::move() {
    scroll.run(this, arrWalls, visibleSize().width, &WallLayer::moveCall);
}

void WallLayer::moveCall() {
    // Runs 1, 2, 3, 0, 1 and so on, in step with the ring.
    iCurWall = (iCurWall + 1) % kWallCount;
    const float halfWidth = visibleSize().width / 2;
    for (int j = 0; j < kWallCount; ++j) {
        Wall* wall = arrWalls[static_cast<std::size_t>(j)];
        // On a 1080 wide screen the first crossing leaves wall 0 at -540 and wall 1 at 0; for
        // walls 200 wide the limit is -100, so only wall 0 is recycled.
        if (wall->getPositionX() > -wall->getContentSize().width / 2) continue;
        wall->reuse();
        // The ring predecessor is the rearmost wall; for j = 0 that is index 3, and adding
        // kWallCount keeps the index from going negative. Its position is read now, so the scroll
        // must have finished, or the new gap would be off.
        const Wall* last = arrWalls[static_cast<std::size_t>((j + kWallCount - 1) % kWallCount)];
        wall->setPosition(last->getPosition() + engine::Point{halfWidth, 0.0f});
    }
    engine::NotificationCenter::getInstance()->postNotification(notify::kUpdateScore);
}

void WallLayer::reset() {
    Wall::clearData();
    // The wall objects stay the same across rounds, so pointers obtained from getWall remain
    // valid.
    arrWalls[0]->reset(1.0f, 1.0f, 0.0f, 1);
    arrWalls[0]->setPosition(slotPosition(0));
    for (int i = 1; i < kWallCount; ++i) {
        const engine::RefPtr<WallInfo> row = rowOrDefault(static_cast<std::size_t>(i - 1));
        Wall* wall = arrWalls[static_cast<std::size_t>(i)];
        wall->reset(row->fHoleTop, row->fHoleSize, row->fCoinRate, row->iWallType);
        wall->setPosition(slotPosition(i));
    }
    iCurWall = 1;
}

Wall* WallLayer::getCurWall() const {
    return arrWalls[static_cast<std::size_t>(iCurWall)];
}

void WallLayer::removeCoin() {
    for (Wall* wall : arrWalls)
        wall->removeCoin();
}

void WallLayer::endGame() {
    for (Wall* wall : arrWalls)
        wall->endGame();
    stopAllActions();
}

} // namespace game

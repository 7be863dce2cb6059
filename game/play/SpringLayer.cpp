/*
 * Builds three springs, scrolls them at each crossing and puts one that has gone off the left edge
 * back at the right end of the ring. setStartPos has to run before create, because initSprite
 * places the springs from startPos. move hands the array to the scroller together with moveCall,
 * which refills the current spring and advances iCurSpring. The functions that start a round give
 * every spring its queued row again and set iCurSpring to 0.
 */
#include "game/play/SpringLayer.h"

#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "game/app/AppState.h"
#include "game/app/GameApplication.h"
#include "game/app/WallInfo.h"
#include "game/play/Spring.h"

namespace game {

namespace {

float visibleWidth() {
    return engine::Director::getInstance()->getVisibleSize().width;
}

} // namespace

engine::Point SpringLayer::startPos;
float SpringLayer::fStartPosY = 0.0f;
engine::Point SpringLayer::helpStartPos;

SpringLayer* SpringLayer::create() {
    auto* layer = new SpringLayer();
    return finishCreate(layer, layer->init());
}

bool SpringLayer::init() {
    if (!Layer::init()) return false;
    iCurSpring = 0;
    initSprite();
    scroll.build(visibleWidth(), &SpringLayer::moveCall);
    // initSprite stops at the first spring it cannot build, which leaves null entries here, and
    // init then fails.
    return arrSprings[0] != nullptr && arrSprings[1] != nullptr && arrSprings[2] != nullptr;
}

void SpringLayer::onEnter() {
    Layer::onEnter();
}

void SpringLayer::onExit() {
    Layer::onExit();
}

void SpringLayer::setStartPos(const engine::Point& p) {
    startPos = p;
    const float winH = engine::Director::getInstance()->getWinSize().height;
    helpStartPos = {p.x, winH * 300.0f / GameApplication::kDesignHeight -
                             winH * 4.0f / GameApplication::kDesignHeight};
}

int SpringLayer::rowTimes(std::size_t row) {
    const AppState* app = AppState::current();
    // The row index is checked against the queue first, so a short queue or an empty entry ends in
    // the default of one bounce.
    if (app == nullptr || row >= app->arrWallInfos.size() || !app->arrWallInfos[row]) {
        ENGINE_LOG("SpringLayer: course row %zu is not queued, one bounce", row);
        return 1;
    }
    return app->arrWallInfos[row]->iSpringTimes;
}

engine::Point SpringLayer::slotPosition(const Spring* spring, int index) const {
    return startPos +
           engine::Point{visibleWidth() / 2 * static_cast<float>(index), spring->getContentSize().height / 2};
}

void SpringLayer::initSprite() {
    for (int i = 0; i < kSpringCount; ++i) {
        Spring* spring = Spring::create(rowTimes(static_cast<std::size_t>(i)));
        if (spring == nullptr) return;
        spring->setAnchorPoint({0.5f, 0.0f});
        spring->setPosition(slotPosition(spring, i));
        addChild(spring);
        arrSprings[static_cast<std::size_t>(i)] = spring;
    }
    fStartPosY = startPos.y + arrSprings[0]->getContentSize().height / 2;
}

void SpringLayer::move() {
    scroll.run(this, arrSprings, visibleWidth(), &SpringLayer::moveCall);
}

void SpringLayer::moveCall() {
    Spring* current = getCurSpring();
    if (current->getPositionX() <= -current->getContentSize().width / 2) {
        current->reuse(rowTimes(0));
        // Adding kSpringCount before the modulo keeps the index from going negative: with
        // iCurSpring 0 it gives 2, the rightmost spring. Building on that spring's position also
        // keeps the base line, normal or tutorial.
        const Spring* previous = getSpring((iCurSpring + kSpringCount - 1) % kSpringCount);
        current->setPosition(previous->getPosition() + engine::Point{visibleWidth() / 2, 0.0f});
    }
    // The index moves on even when the spring was still on screen and stayed in place.
    iCurSpring = (iCurSpring + 1) % kSpringCount;
}

void SpringLayer::reset() {
    for (int i = 0; i < kSpringCount; ++i) {
        Spring* spring = getSpring(i);
        spring->reuse(rowTimes(static_cast<std::size_t>(i)));
        // Placed after reuse, because slotPosition reads the spring's height.
        spring->setPosition(slotPosition(spring, i));
    }
    iCurSpring = 0;
}

void SpringLayer::changeData() {
    for (int i = 0; i < kSpringCount; ++i) {
        Spring* spring = getSpring(i);
        spring->reuse(rowTimes(static_cast<std::size_t>(i)));
        spring->setPosition(helpStartPos + engine::Point{visibleWidth() / 2 * static_cast<float>(i), 0.0f});
    }
    iCurSpring = 0;
}

void SpringLayer::changeDataForMode() {
    for (int i = 0; i < kSpringCount; ++i)
        getSpring(i)->reuse(rowTimes(static_cast<std::size_t>(i)));
    iCurSpring = 0;
}

void SpringLayer::endGame() {
    for (Spring* spring : arrSprings)
        spring->stopAllActions();
    stopAllActions();
}

} // namespace game

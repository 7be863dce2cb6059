#include "game/online/RaceRound.h"

#include "engine/runtime/Director.h"
#include "engine/scene/LabelBMFont.h"
#include "game/app/AppState.h"
#include "game/app/CommFunc.h"
#include "game/kit/Hero.h"
#include "game/kit/ScreenParts.h"
#include "game/online/RaceClock.h"
#include "game/online/RaceProgress.h"
#include "game/online/ServerRequest.h"
#include "game/online/ServerUrls.h"

#include <algorithm>

namespace game {

namespace {

constexpr float kClockGap = 200.0f;   // from the score panel's right edge
constexpr float kClockMargin = 16.0f; // from the window's right edge at the top of the pulse
constexpr char kTickKey[] = "race_clock";
constexpr char kOverKey[] = "race_over";

} // namespace

void RaceRound::addClock(engine::Node* scene, const engine::Node* scorePanel, Ending then) {
    pScene = scene;
    ending = std::move(then);
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    const engine::Size panel = scorePanel->getContentSize();
    pClock = engine::LabelBMFont::create("00:00", CommFunc::getLocalizableFont("font_8.fnt"));
    pClock->setScale(RaceClock::kRestScale);
    // At the top of its red pulse the label is at full size; it must not run off the window there.
    const float room =
        size.width - pClock->getContentSize().width * RaceClock::kPulseScale / 2 - kClockMargin;
    pClock->setPosition(std::min(scorePanel->getPosition().x + panel.width / 2 + kClockGap, room),
                        scorePanel->getPosition().y);
    pClock->setVisible(false);
    scene->addChild(pClock, 3);
}

void RaceRound::start() {
    RaceClock::start(pClock, iSeconds);
    pScene->schedule(
        kTickKey, [this](float dt) { tick(dt); }, RaceClock::kTick);
    removeProgress();
    RaceProgress* race = RaceProgress::create();
    // Across the score panel from the clock.
    race->setPosition(engine::Director::getInstance()->getVisibleSize().width - pClock->getPositionX(),
                      pClock->getPositionY());
    pScene->addChild(race, RaceProgress::kZ, RaceProgress::kTag);
}

void RaceRound::tick(float) {
    if (RaceClock::tick(pClock, iSeconds)) return;
    AppState& state = ScreenParts::state();
    pScene->unschedule(kTickKey);
    finish();
    state.bVSTimeOut = true;
    state.bDie = true;
    // The hero falls where he is; the round's loop stops with him and the game over follows a second later.
    ending.stopLoop();
    Hero::getInstance()->showDie();
    pScene->schedule(
        kOverKey, [this](float) { ending.endRound(); }, 0.0f, 0, kOverDelay);
}

void RaceRound::stop() {
    pScene->unschedule(kTickKey);
    pClock->stopAllActions();
}

void RaceRound::heroDied() {
    AppState& state = ScreenParts::state();
    if (!state.bInVS || iSeconds <= 0) return;
    state.bVSTimeOut = false;
    stop();
}

void RaceRound::finish() {
    if (RaceProgress* race = progress()) race->finish();
}

void RaceRound::setScore(int count) {
    if (RaceProgress* race = progress()) race->setScore(count);
}

void RaceRound::removeProgress() {
    if (RaceProgress* race = progress()) pScene->removeChild(race, true);
}

void RaceRound::forfeit() {
    stop();
    ServerRequest::send(ServerUrls::raceResult(0, 0), nullptr, nullptr);
}

void RaceRound::restClock() {
    pClock->setScale(RaceClock::kRestScale);
    pClock->setColor({0, 0, 0});
    pClock->setOpacity(255);
}

void RaceRound::hideClock() {
    pClock->setVisible(false);
    pClock->setColor({0, 0, 0});
    pClock->setOpacity(255);
}

RaceProgress* RaceRound::progress() const {
    return dynamic_cast<RaceProgress*>(pScene->getChildByTag(RaceProgress::kTag));
}

} // namespace game

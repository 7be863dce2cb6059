/*
 * Passes the wishes of the driver, the window and the automatic player on, either to the running
 * application or to the DesktopGame behind it. launch has to succeed before any input, pause or
 * resume call, because these use running_ without a test; hasEnded does test it and counts a
 * missing application as ended. Touches come in two kinds, output pixels through touchPixel and
 * design points through touch, and both use the same finger.
 */
#include "desktop/GameDriverTarget.h"

#include "desktop/SceneDump.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

#include <iostream>

namespace desktop {

namespace {
// The driver's, the automatic player's and the window's finger.
constexpr int kDriverTouchId = 0;

// Up leaves the switch instead of returning inside it, so every path ends in a return and any
// other value would count as Ended.
skylarken::Game::TouchPhase gamePhase(DriverTarget::TouchPhase phase) {
    switch (phase) {
    case DriverTarget::TouchPhase::Down:
        return skylarken::Game::TouchPhase::Began;
    case DriverTarget::TouchPhase::Move:
        return skylarken::Game::TouchPhase::Moved;
    case DriverTarget::TouchPhase::Up:
        break;
    }
    return skylarken::Game::TouchPhase::Ended;
}
} // namespace

int GameDriverTarget::launch(const DesktopOptions& options, skylarken::Game::Options start) {
    // The game sees the command line before it is handed the start options, and both calls come
    // before start reads those options.
    game_.configure(options);
    game_.gameOptions(start);
    skylarken::Game::StartFailure failure;
    running_ = skylarken::Game::start(start, &failure);
    if (running_) return 0;
    // The game's own explanation, if it has one, replaces the general reason. For the status it is
    // the other way round: unusable assets decide it, whatever the game reports.
    const std::string own = game_.launchFailure();
    std::cerr << "skylarken: " << (own.empty() ? failure.reason : own) << "\n";
    return failure.unusableAssets ? DesktopGame::kUnusableAssetsStatus : game_.launchFailureStatus();
}

void GameDriverTarget::touchPixel(skylarken::Game::TouchPhase phase, engine::Point pixel) {
    running_->touch(kDriverTouchId, phase, pixel.x, pixel.y);
}

bool GameDriverTarget::hasEnded() const {
    return !running_ || running_->hasEnded();
}

void GameDriverTarget::touch(TouchPhase phase, float x, float y) {
    running_->touchDesign(kDriverTouchId, gamePhase(phase), x, y);
}

void GameDriverTarget::backKey() {
    if (game_.takeBackKey()) return;
    running_->backKey();
}

void GameDriverTarget::enterBackground() {
    running_->pause();
}

void GameDriverTarget::enterForeground() {
    running_->resume();
}

void GameDriverTarget::typeText(const std::string& text) {
    running_->typeText(text);
}

void GameDriverTarget::keyReturn() {
    running_->returnKey();
}

std::string GameDriverTarget::dumpScene() {
    return SceneDump::toJson(engine::Director::getInstance()->getRunningScene());
}

bool GameDriverTarget::hostCall(const std::string& name, std::optional<int> argument, std::string& error) {
    return game_.hostCall(name, argument, error);
}

void GameDriverTarget::setHostReply(const std::string& name, const std::string& text) {
    game_.setHostReply(name, text);
}

bool GameDriverTarget::setStateField(const std::string& field, const std::string& value, std::string& error) {
    return game_.setStateField(field, value, error);
}

bool GameDriverTarget::storeValue(const std::string& key, const std::string& value, std::string& error) {
    return game_.storeValue(key, value, error);
}

std::string GameDriverTarget::stateJson() {
    return game_.stateJson();
}

std::string GameDriverTarget::settingsJson() {
    return game_.settingsJson();
}

// A tap takes two frames. Pressed in frame 10, it is released in frame 11 at the remembered point,
// and the game is not asked for another tap until frame 12. Down and up thus reach the application
// in separate steps.
void GameDriverTarget::autoplayTouch(long frame) {
    if (autoplayDown_) {
        touch(TouchPhase::Up, autoplayAt_.first, autoplayAt_.second);
        autoplayDown_ = false;
    } else if (auto tap = game_.autoplayTap()) {
        autoplayAt_ = *tap;
        std::cout << "AUTOPLAY tap " << frame << " " << tap->first << " " << tap->second << std::endl;
        touch(TouchPhase::Down, tap->first, tap->second);
        autoplayDown_ = true;
    }
}

} // namespace desktop

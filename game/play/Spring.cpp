#include "game/play/Spring.h"

#include "engine/actions/CallFuncN.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/app/AppState.h"
#include "game/app/CommFunc.h"

#include <algorithm>
#include <cstdio>

namespace game {

namespace {

bool inHelp() {
    const AppState* app = AppState::current();
    return app != nullptr && app->bInHelp;
}

int themeIndex() {
    const AppState* app = AppState::current();
    return app != nullptr ? app->iThemeIndex : 1;
}

// Theme 2 with 3 bounces left gives "spring2_3_1.png"; frame 1 of a squeeze doubles as the resting
// picture.
std::string frameName(int theme, int count) {
    char name[32];
    std::snprintf(name, sizeof name, "spring%d_%d_1.png", theme, count);
    return name;
}

void clearTouch() {
    if (AppState* app = AppState::current()) app->bInTouch = false;
}

} // namespace

std::array<engine::RefPtr<engine::Animate>, Spring::kAnimCount> Spring::anims;
std::array<engine::RefPtr<engine::Action>, Spring::kAnimCount> Spring::bounces;

namespace {
// A table and its bounces, with the theme its pictures are of (-1: none).
struct Table {
    std::array<engine::RefPtr<engine::Animate>, Spring::kAnimCount> anims;
    std::array<engine::RefPtr<engine::Action>, Spring::kAnimCount> bounces;
    int theme = -1;
};
// What the shared table was built for (theme -1: nothing), and the other mode's table, kept while this
// one is up: going from the tutorial to the round and back builds each once.
int shownTheme = -1;
bool shownHelp = false;
std::array<Table, 2> kept; // by mode: round, tutorial
} // namespace

Spring* Spring::create(int times) {
    auto* spring = new Spring();
    // Set before init, which builds the picture's name from it.
    spring->iLeftTimes = times;
    return finishCreate(spring, spring->init());
}

bool Spring::init() {
    // The first picture follows the theme even in the tutorial.
    const std::string name = frameName(themeIndex(), iLeftTimes);
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!initWithSpriteFrame(frame)) {
        ENGINE_LOG("Spring: no picture %s", name.c_str());
        return false;
    }
    setScale(kScale);
    return true;
}

void Spring::onEnter() {
    Sprite::onEnter();
}

void Spring::onExit() {
    Sprite::onExit();
}

void Spring::initAnim() {
    const bool help = inHelp();
    const int theme = help ? 0 : themeIndex();
    if (shownTheme == theme && shownHelp == help) return;
    if (shownTheme >= 0) kept[shownHelp ? 1 : 0] = {anims, bounces, shownTheme};
    shownTheme = theme;
    shownHelp = help;
    Table& back = kept[help ? 1 : 0];
    if (back.theme == theme) {
        anims = back.anims;
        bounces = back.bounces;
        return;
    }
    for (auto& entry : anims)
        entry = nullptr;
    for (auto& entry : bounces)
        entry = nullptr;
    if (help) {
        for (auto& entry : anims)
            entry = CommFunc::createSpringAnimate(1, kSqueezeDelay);
    } else {
        anims[kBreakAnim] = CommFunc::createSpringZeroAnimate(0, kBreakDelay);
        for (int count = 1; count < kAnimCount; ++count)
            anims[static_cast<std::size_t>(count)] = CommFunc::createSpringAnimate(count, kSqueezeDelay);
    }
    // Built now, so no bounce of the round builds them.
    for (int entry = 0; entry < kAnimCount; ++entry)
        bounce(entry);
}

void Spring::clearAnim() {
    for (auto& entry : anims)
        entry = nullptr;
    for (auto& entry : bounces)
        entry = nullptr;
    shownTheme = -1;
    kept = {};
}

engine::Action* Spring::bounce(int entry) {
    engine::RefPtr<engine::Action>& built = bounces[static_cast<std::size_t>(entry)];
    if (built) return built.get();
    auto call = [](void (Spring::*member)()) {
        // The node running the action is cast to Spring, so these shared actions may run on
        // springs only.
        return engine::CallFuncN::create(
            [member](engine::Node* node) { (static_cast<Spring*>(node)->*member)(); });
    };
    if (entry == kBreakAnim)
        built = engine::Sequence::create(getAnim(1), getAnim(kBreakAnim), call(&Spring::touchCall));
    else
        built = engine::Sequence::create(getAnim(entry), call(&Spring::updateFrame));
    return built.get();
}

void Spring::touch() {
    if (!isTouchable()) return;
    if (iLeftTimes == 1 && !inHelp()) {
        // Zero before the action starts, so isTouchable refuses further touches while the breaking
        // plays.
        iLeftTimes = 0;
        runAction(bounce(kBreakAnim));
        return;
    }
    // A count above three from the course data squeezes like three.
    runAction(bounce(std::clamp(iLeftTimes, 1, kAnimCount - 1)));
    // Counted down after the entry is picked: with 3 left the squeeze of 3 runs, 2 is stored, and
    // updateFrame shows 2 when the squeeze ends.
    if (!inHelp()) --iLeftTimes;
}

void Spring::updateFrame() {
    // A broken spring keeps bInTouch set here; touchCall clears it at the end of the breaking.
    if (iLeftTimes <= 0) return;
    setSpriteFrame(frameName(inHelp() ? 0 : themeIndex(), iLeftTimes));
    clearTouch();
}

void Spring::touchCall() {
    setVisible(false);
    clearTouch();
}

void Spring::reuse(int times) {
    setVisible(true);
    iLeftTimes = inHelp() ? 1 : times;
    updateFrame();
}

} // namespace game

/*
 * Fades a black layer in when it enters the scene and out after disappear, each by a scheduled
 * step that adds dt to its class-wide clock and derives the opacity from it.
 */
#include "game/kit/BlackBackLayer.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/TimeEpsilon.h"

#include <algorithm>

namespace game {

float BlackBackLayer::fFadeInTime = 0.0f;
float BlackBackLayer::fFadeOutTime = 0.0f;

BlackBackLayer* BlackBackLayer::create(float /*unused*/) {
    auto* layer = new BlackBackLayer();
    return finishCreate(layer, layer->init());
}

bool BlackBackLayer::init() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    return initWithColor({0, 0, 0, 0}, window.width, window.height);
}

void BlackBackLayer::onEnter() {
    LayerColor::onEnter();
    schedule(&BlackBackLayer::updateFadeIn, kFadeInterval);
}

void BlackBackLayer::disappear() {
    schedule(&BlackBackLayer::updateFadeOut, kFadeInterval);
}

void BlackBackLayer::updateFadeIn(float dt) {
    fFadeInTime += dt;
    setOpacity(static_cast<std::uint8_t>(static_cast<int>(fFadeInTime * kOpacityPerSecond) % 256));
    // The end test follows the opacity step, so the last step leaves the layer dark: 0.5 s times
    // 240 gives 120.
    if (engine::timeReached(fFadeInTime, kFadeTime)) {
        fFadeInTime = 0.0f;
        unschedule(&BlackBackLayer::updateFadeIn);
    }
}

void BlackBackLayer::updateFadeOut(float dt) {
    fFadeOutTime += dt;
    if (!engine::timeReached(fFadeOutTime, kFadeTime)) {
        // Counts down from 120, so 0.25 s gives 60; the floor at 0 keeps a negative value from
        // wrapping in the 8-bit opacity.
        const int opacity = static_cast<int>(kHalfDarkOpacity - fFadeOutTime * kOpacityPerSecond);
        setOpacity(static_cast<std::uint8_t>(std::max(0, opacity)));
        return;
    }
    // The shared clock goes back to zero before removal, so the next fade out starts from the
    // beginning.
    fFadeOutTime = 0.0f;
    unschedule(&BlackBackLayer::updateFadeOut);
    removeFromParentAndCleanup(true);
}

} // namespace game

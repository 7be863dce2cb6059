#pragma once

#include "engine/scene/LayerColor.h"

namespace game {

// The dimming every dialog puts behind its panel: a black window-sized layer that fades from transparent
// to half-dark (opacity 120) in 0.5 s when it enters, and back out when asked, after which it removes
// itself. It takes no touches: the dialog holding it does.
//
// The two fade clocks are class-wide, shared by every fade layer: two layers fading at once advance the
// same clock and so both finish sooner. Main thread only.
class BlackBackLayer : public engine::LayerColor {
public:
    static constexpr float kFadeTime = 0.5f;
    static constexpr float kOpacityPerSecond = 240.0f;
    static constexpr float kFadeInterval = 0.01f;
    // Where the fade in ends and the fade out starts.
    static constexpr float kHalfDarkOpacity = 120.0f;

    // The argument is not used (callers pass 3). Autoreleased.
    static BlackBackLayer* create(float unused);
    bool init() override;

    // Starts the fade in.
    void onEnter() override;
    // Starts the fade out; at its end the layer leaves its parent (with cleanup).
    void disappear();

    void updateFadeIn(float dt);
    void updateFadeOut(float dt);

    // Elapsed time of the fade in and of the fade out running now, shared by all fade layers.
    static float fFadeInTime;
    static float fFadeOutTime;

protected:
    BlackBackLayer() = default;
};

} // namespace game

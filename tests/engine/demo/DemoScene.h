#pragma once

#include "engine/runtime/TouchDelegate.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace demo {

// The engine's own demo: what the desktop program shows until the game plugs in, and the scene the
// pixel and driver tests look at. Its pictures are made in memory (no asset files). Layout in design
// points (1080 x 1920):
//   kTagTinted   a 100 x 50 white picture scaled 2, turned 90 degrees, tinted orange, at (300, 1200):
//                it covers x 250..350, y 1100..1300
//   kTagHalf     a 200 x 200 white square at half opacity, centred at (780, 1200)
//   kTagParent   a node at (540, 700) turned 90 degrees and scaled 2, holding kTagChild, a 40 x 40 green
//                square at (50, 0) in the parent's space: it lands at (540, 600) in the world
//   kTagWalker   a frame animation of "demo_walk_0.png" .. "demo_walk_2.png", 0.25 s per frame, at (540,
//   1600) kTagFader    a picture fading out and in forever, at (150, 300) kTagSpinner  a picture turning
//   forever, at (930, 300) kTagButton   a 300 x 120 button at (540, 300): a tap toggles it between
//   "demo_button_off.png" and
//                "demo_button_on.png"
class DemoScene : public engine::Scene {
public:
    static constexpr int kTagBackground = 1;
    static constexpr int kTagTinted = 10;
    static constexpr int kTagHalf = 11;
    static constexpr int kTagParent = 12;
    static constexpr int kTagChild = 13;
    static constexpr int kTagWalker = 14;
    static constexpr int kTagFader = 15;
    static constexpr int kTagSpinner = 16;
    static constexpr int kTagButton = 17;
    static constexpr float kWalkFrameSeconds = 0.25f;

    static DemoScene* create();
    bool init() override;
    // Puts the demo's pictures into the frame cache (done by init; harmless to repeat).
    static void loadFrames();

private:
    DemoScene() = default;
    void stepWalker(float dt);

    int walkFrame_ = 0;
};

// A sprite that claims touches on itself and toggles its frame when a touch ends on it.
class DemoButton : public engine::Sprite, public engine::TouchDelegate {
public:
    static DemoButton* create();
    bool isOn() const { return on_; }

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;

private:
    DemoButton() = default;
    bool contains(engine::Touch* touch) const;

    bool on_ = false;
};

} // namespace demo

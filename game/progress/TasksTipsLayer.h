#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class LabelBMFont;
class Sprite;
} // namespace engine

namespace game {

// The challenge banner the game scene shows over a round's end: one banner at (W/2, 2H/5) naming the
// current task ("Challenge n" and its text from the app state's arrTaskText). The completion banner
// (isNew false) carries a tick; the new-task banner announces the task that follows.
//
// On entering, the banner rises by H/5 while fading in (0.3 s), holds 0.8 s, rises another H/5 while
// fading out (0.3 s), and then the banner and the layer are removed. It takes no touches.
// Main thread only.
class TasksTipsLayer : public engine::Layer {
public:
    static constexpr int kNewBannerTag = 100;
    static constexpr int kDoneBannerTag = 200;
    static constexpr float kMoveTime = 0.3f;
    static constexpr float kHoldTime = 0.8f;
    // The whole show, from entering to removal.
    static constexpr float kShowTime = kMoveTime + kHoldTime + kMoveTime;

    // index: place of the task in the chain (0-based, shown as index + 1); kind picks the text's scale.
    // total is not shown: the task text already holds it. Autoreleased.
    static TasksTipsLayer* create(int index, int total, int kind, bool isNew);
    void onEnter() override;

    // The scale of a banner's task text: a fit to 0.8 of the banner width (English and Japanese) with the
    // fixed scales of the short kinds, 1 in Chinese.
    static float textScale(int kind, float textWidth, float bannerWidth);

protected:
    TasksTipsLayer() = default;

private:
    bool initBanner(int index, int kind, bool isNew);
    void finish();

    engine::Sprite* pBanner = nullptr; // child
};

} // namespace game

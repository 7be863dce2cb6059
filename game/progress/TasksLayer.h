#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class LabelBMFont;
class Node;
} // namespace engine

namespace game {

// The challenge screen, opened from the main menu (on the game scene, z 1000, tag 1500) and from the
// roster (z 100): how many tasks of the chain are done, the current task with its progress bar, and the
// switch of the challenge banners ("key_show_tasktips"). Once the chain is complete it shows the full
// count, a full bar and the chain's closing text.
//
// Modal: it claims and swallows every touch at priority -128; its menu (-129, added after whatever menu
// lies under the screen) is served first. Host event 2000 when it is built, 2001 when it leaves the stage. A
// press runs the menus' tint and then acts; the back button closes the screen (once). Main thread only.
class TasksLayer : public engine::Layer {
public:
    static constexpr int kTitleBarTag = 200;
    static constexpr int kBackTag = 100;
    static constexpr int kSwitchTag = 101;
    static constexpr float kBackgroundRed = 162, kBackgroundGreen = 221, kBackgroundBlue = 249;

    // Autoreleased.
    static TasksLayer* create();
    bool init() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;

    void doMenu(engine::Node* item);
    void menuCallback(engine::Node* item);

    bool isClickable() const { return bClickable; }

    // The scale of the task text in the lower panel: 0.8, or in English and Japanese a fit to 0.9 of
    // the panel width with the fixed scales of the short kinds.
    static float textScale(int kind, float textWidth, float panelWidth);
    // The bar's percentage of a count against a target, before the bar keeps it within 0..100.
    static float progressPercent(int count, int total);

protected:
    TasksLayer() = default;

private:
    void initSprite();
    void initMenu();
    void updateSwitchLabel();

    bool bClickable = false;
    engine::LabelBMFont* pSwitchLabel = nullptr; // child
};

} // namespace game

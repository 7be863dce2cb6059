#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class Node;
}

namespace game {

// The about box of the main menu: a fade layer, a panel with a title, three localised paragraphs and a
// close button. Modal: it swallows every touch (priority -128; its menu, -129 and added after the main
// menu's, is served first). The close button and the back key remove it (with cleanup) and post
// "msg_exit_about", after which the main menu accepts presses again. The app state's bInAbout is true
// while it is on the stage (the game scene then leaves the back key to it). Main thread only.
class AboutLayer : public engine::Layer {
public:
    static constexpr int kCloseTag = 100;
    static constexpr int kCloseZ = 100;
    static constexpr float kParagraphScale = 0.8f;
    static constexpr float kParagraphGap = 24.0f;
    static constexpr float kWrapMargin = 45.0f;

    static AboutLayer* create();
    bool init() override;
    void initSprite();

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void keyBackClicked() override;

    void doMenu(engine::Node* item);
    void menuCallback(engine::Node* item);

protected:
    AboutLayer() = default;

private:
    void close();
};

} // namespace game

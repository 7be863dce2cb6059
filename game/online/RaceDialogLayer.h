#pragma once

#include "engine/scene/Layer.h"

#include <string>

namespace engine {
class Node;
}

namespace game {

// The look both world-race dialogs share: the fade layer, the panel "evaluate/eva_bg.png" in the window's
// centre with the text "worldrace_des" (its "\n" pairs as line breaks, lines 0.7 of the panel wide that
// may break between any characters, 0.86 in English) and two buttons, "worldrace_cancel" (tag 101) and
// "worldrace_ok" (tag 100). A press tints its button and then runs the dialog's own action; a button still
// animating is ignored.
//
// Modal: it swallows every touch at priority -128; its menu, also -128 and added later, is served first.
// Main thread only.
class RaceDialogLayer : public engine::Layer {
public:
    static constexpr int kOkTag = 100;
    static constexpr int kCancelTag = 101;
    static constexpr int kPanelTag = 1;
    static constexpr int kTextTag = 2;
    static constexpr int kMenuTag = 3;
    static constexpr int kLineBreaks = 4;

    bool init() override;
    void initUI();
    void doMenu(engine::Node* item);
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;

    // "worldrace_des" with up to four backslash-n pairs turned into line breaks.
    static std::string lines(const std::string& text);

protected:
    RaceDialogLayer() = default;
    // The button's action, after its tint.
    virtual void onOk() = 0;
    virtual void onCancel() = 0;

private:
    void menuCallback(engine::Node* item);
};

} // namespace game

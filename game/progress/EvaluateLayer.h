#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class Node;
}

namespace game {

// The rating prompt the result screen lays over itself (as its child, z 10, tag 555) after a good round,
// at most once every twenty result screens: "now" hands over to the host's rating page (host event 1300)
// and records that the player rated, so the prompt never returns; "later" closes it and starts the count
// again. Either button posts "msg_evaluate_click", which tells the result screen the prompt no longer
// blocks its buttons; after "now" the prompt stays up until "later" or the back key removes it.
//
// The layer takes no touches itself: its menu does, at priority -129. Added after the result screen's
// menu of the same priority, it is served before it, so the buttons under the prompt never take its
// touches. Main thread only.
class EvaluateLayer : public engine::Layer {
public:
    static constexpr int kNowTag = 100;
    static constexpr int kLaterTag = 101;
    static constexpr int kMenuZOrder = 10;
    static constexpr int kPanelTag = 1;
    // Where the result screen holds it.
    static constexpr int kPromptTag = 555;
    static constexpr int kPromptZOrder = 10;
    // The prompt shows at the twentieth counted result screen or a later one.
    static constexpr int kScreensBetweenPrompts = 20;
    // A qualifying round scored more than this and at least the best.
    static constexpr int kMinScore = 9;

    // Autoreleased.
    static EvaluateLayer* create();
    bool init() override;

    // The result screen's trigger: counts this result screen ("user_count_for_enter_game") and answers
    // whether the prompt shows now: from the twentieth screen on, unless the player chose to rate, after a
    // round ("user_key_score") above 9 points and not below the best ("user_key_best"). When it shows,
    // the count restarts at 0.
    static bool countResultScreen();
    // The back key over the result screen: removes its prompt and posts "msg_evaluate_click"; no stored
    // key changes. False, doing nothing, when no prompt is there.
    static bool closeOn(engine::Node* resultScreen);

    // Lowers the panel, if need be, so that its top edge stays at or below top (a height on the screen): the
    // prompt shows in the middle of the screen unless it would cover what lies above top.
    void placeBelow(float top);

    // The two buttons; a press is ignored while that button still runs its tint.
    void doMenu(engine::Node* item);

protected:
    EvaluateLayer() = default;

private:
    void initUI();
};

} // namespace game

#pragma once

#include "game/online/ReplyTicket.h"

#include <functional>

namespace engine {
struct HttpResponse;
class Node;
} // namespace engine

namespace game {

// The versus button's opponent lookup for the game scene: the waiting indicator over the screen that asks,
// the request for the player's level, and its reply read into the app state. Only the reply of the latest
// lookup still waited for counts; one given up or asked again meanwhile is dropped. Main thread only.
class DuelLookup {
public:
    using ReplyHandler = std::function<void(const engine::HttpResponse& reply)>;
    // What the screen that asked does once a reply is read.
    struct Outcome {
        // The opponent is in the app state and the indicator gone.
        std::function<void()> found;
        // The toast was shown, the indicator is gone, bInInitInfo cleared and "tag_pvp_initfail" posted.
        std::function<void()> failed;
    };

    // Sets the app state's bInInitInfo, shows the indicator on screen and sends the lookup; its reply, if it
    // still counts when it comes, goes to onReply on the frame thread. screen holds this lookup, and the
    // request keeps screen alive until then.
    void start(engine::Node* screen, ReplyHandler onReply);
    // A reply: a failed one is logged and shown as the host's toast "pklianwan", then outcome.failed;
    // otherwise the opponent goes into the app state, then outcome.found. Either way the indicator leaves
    // screen first.
    static void read(const engine::HttpResponse& reply, engine::Node* screen, const Outcome& outcome);
    // The screen that asked is left: a lookup still waited for ends, with its indicator and bInInitInfo.
    void giveUp(engine::Node* screen);
    bool isWaiting() const { return ticket.isWaiting(); }

private:
    ReplyTicket ticket;
};

} // namespace game

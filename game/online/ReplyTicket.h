#pragma once

namespace game {

// Whether a reply still has its taker. A screen that asks again, or gives up waiting, must not let an
// older reply act: each start hands out a new ticket, and a reply counts only when it carries the latest
// one and that start was neither given up nor already answered. Main thread only.
class ReplyTicket {
public:
    // A new request goes out; earlier tickets stop counting.
    unsigned start();
    // The reply of ticket has come: true when it is the one still waited for, which then ends the wait.
    bool take(unsigned ticket);
    // Nobody waits any more (the screen that asked was left).
    void giveUp() { bWaiting = false; }
    bool isWaiting() const { return bWaiting; }

private:
    unsigned iLatest = 0;
    bool bWaiting = false;
};

} // namespace game

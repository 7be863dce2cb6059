/*
 * Numbers each request so that only the newest one's reply is accepted, once.
 */
#include "game/online/ReplyTicket.h"

namespace game {

unsigned ReplyTicket::start() {
    bWaiting = true;
    return ++iLatest;
}

bool ReplyTicket::take(unsigned ticket) {
    if (!bWaiting || ticket != iLatest) return false;
    bWaiting = false;
    return true;
}

} // namespace game

/*
 * Loads the coin's picture and keeps its able flag and its visibility in step.
 */
#include "game/play/Coin.h"

namespace game {

Coin* Coin::create() {
    auto* coin = new Coin();
    return finishCreate(coin, coin->init());
}

bool Coin::init() {
    bAble = true;
    return initWithFile(kPicture);
}

void Coin::setAble(bool b) {
    bAble = b;
    setVisible(b);
}

} // namespace game

/*
 * Stores the resend callback before init and runs it, if one is set, ahead of the removal, which
 * may destroy the dialog and the callback with it.
 */
#include "game/online/CommitSocreVSLayer.h"

#include <utility>

namespace game {

CommitSocreVSLayer* CommitSocreVSLayer::create(std::function<void()> resend) {
    auto* layer = new CommitSocreVSLayer();
    layer->fResend = std::move(resend);
    return finishCreate(layer, layer->init());
}

void CommitSocreVSLayer::onOk() {
    if (fResend) fResend();
    removeFromParentAndCleanup(true);
}

void CommitSocreVSLayer::onCancel() {
    removeFromParentAndCleanup(true);
}

} // namespace game

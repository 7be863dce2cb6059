/*
 * Supplies the two actions of the shared dialog for a failed matchmaking poll. Retrying only posts
 * a notification, while cancelling removes the parent node.
 */
#include "game/online/RaceWarnLayer.h"

#include "engine/runtime/NotificationCenter.h"
#include "game/app/NotificationNames.h"

namespace game {

RaceWarnLayer* RaceWarnLayer::crateRaceWarn(int from) {
    auto* layer = new RaceWarnLayer();
    return finishCreate(layer, layer->init(from));
}

bool RaceWarnLayer::init(int from) {
    // Remembered for onOk, where 1 selects the main menu's notification and any other value the
    // result screen's.
    iFrom = from;
    return RaceDialogLayer::init();
}

void RaceWarnLayer::onOk() {
    engine::NotificationCenter::getInstance()->postNotification(iFrom == 1 ? notify::kVsShowLeiDaMain
                                                                           : notify::kVsShowLeiDaResult);
}

void RaceWarnLayer::onCancel() {
    // Removing the parent takes this dialog along with it.
    if (engine::Node* radar = getParent()) radar->removeFromParentAndCleanup(true);
}

} // namespace game

#pragma once

#include "game/online/RaceDialogLayer.h"

namespace game {

// The world race's matchmaking warning, on the radar whose poll failed (child 2999): retry posts
// "tag_vs_showleida_main" (radar opened from the main menu, from 1) or "tag_vs_showleida_rs", and the
// screen below puts a new radar in place of this one; cancel removes the radar, giving matchmaking up.
class RaceWarnLayer : public RaceDialogLayer {
public:
    static RaceWarnLayer* crateRaceWarn(int from);
    using RaceDialogLayer::init;
    bool init(int from);

protected:
    RaceWarnLayer() = default;
    void onOk() override;
    void onCancel() override;

private:
    int iFrom = 0;
};

} // namespace game

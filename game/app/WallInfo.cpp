/*
 * Builds autoreleased course rows: the long create gets a zeroed row from the short one and copies
 * its arguments in unchecked, so a caller that keeps a row must retain it.
 */
#include "game/app/WallInfo.h"

namespace game {

WallInfo* WallInfo::create() {
    auto* info = new WallInfo();
    info->autorelease();
    return info;
}

WallInfo* WallInfo::create(float holeTop, float holeSize, int wallType, int startIndex, int endIndex,
                           int weight, float coinRate, int springTimes) {
    WallInfo* info = create();
    info->fHoleTop = holeTop;
    info->fHoleSize = holeSize;
    info->iWallType = wallType;
    info->iStartIndex = startIndex;
    info->iEndIndex = endIndex;
    info->iWeight = weight;
    info->fCoinRate = coinRate;
    info->iSpringTimes = springTimes;
    return info;
}

} // namespace game

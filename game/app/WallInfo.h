#pragma once

#include "engine/base/Ref.h"

namespace game {

// One course row: the opening of a wall and the spring in front of it. Reference-counted so one row can
// sit in a course table and in the queue of upcoming rows at once; walls and springs copy what they need.
// Values are used as read from the course files, unchecked.
class WallInfo : public engine::Ref {
public:
    // Autoreleased; every field zero.
    static WallInfo* create();
    // Autoreleased, fields in the column order of the course files.
    static WallInfo* create(float holeTop, float holeSize, int wallType, int startIndex, int endIndex,
                            int weight, float coinRate, int springTimes);

    // Top of the opening, as a fraction of the visible height measured down from the top.
    float fHoleTop = 0.0f;
    // Height of the opening, as a fraction of the visible height.
    float fHoleSize = 0.0f;
    // 1 still, 2 sliding opening, 3 closing halves; any other value behaves as still.
    int iWallType = 0;
    // Normal play: first course position at which the row may be drawn.
    int iStartIndex = 0;
    // Normal play: last such position, -1 for no end.
    int iEndIndex = 0;
    // Normal play: draw weight, counted as iWeight / 10 in integer arithmetic.
    int iWeight = 0;
    // Chance of a coin on the wall, 0 to 1.
    float fCoinRate = 0.0f;
    // Bounces the spring in front of the wall allows.
    int iSpringTimes = 0;

private:
    WallInfo() = default;
};

} // namespace game

#pragma once

#include "engine/base/Point.h"
#include "engine/scene/Layer.h"
#include "game/play/CrossingScroll.h"

#include <array>

namespace game {

class Wall;

// The course: a ring of four walls half a screen apart. Wall 0 starts behind the hero (who stands at a
// quarter of the width), wall 1 is the one to cross. Each crossing scrolls all four by half the visible
// width in 0.3 s; 0.4 s after the crossing starts the wall that has left the screen is recycled with the
// next queued course row and put half a screen behind the last wall, and "update_score" is posted.
//
// Reads the app state's queue arrWallInfos: rows 0 to 2 when built and at reset (at least three must be
// queued), row 0 when a wall is recycled.
class WallLayer : public engine::Layer {
public:
    static constexpr int kWallCount = 4;
    static constexpr float kMoveTime = 0.3f;
    static constexpr float kMoveCallDelay = 0.4f;

    static WallLayer* create();
    bool init() override;

    // One crossing scroll; the recycling step follows by itself.
    void move();
    void moveCall();
    // New round: counters cleared, every wall rebuilt for the current theme and mode from the queue.
    void reset();
    // The wall the hero must pass next.
    Wall* getCurWall() const;
    Wall* getWall(int index) const { return arrWalls[static_cast<std::size_t>(index)]; }
    int getCurWallIndex() const { return iCurWall; }
    void removeCoin();
    // Stops every motion, including a pending recycling step.
    void endGame();

protected:
    WallLayer() = default;

private:
    void initData();
    void initSprite();
    engine::Point slotPosition(int index) const;

    std::array<Wall*, kWallCount> arrWalls{}; // children, kept alive by the layer
    CrossingScroll<kWallCount> scroll{kMoveTime, kMoveCallDelay};
    int iCurWall = 1;
    engine::Point ptWallOrigin;
};

} // namespace game

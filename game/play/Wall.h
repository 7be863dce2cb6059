#pragma once

#include "engine/actions/MoveBy.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Point.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "game/play/Coin.h"

namespace game {

class Fire;

// One wall of the course: an upper half hanging down from above (turned by 180 degrees) and a lower half
// standing up from below, with the opening between their tips, and perhaps a coin in the opening.
//
// The wall layer places a wall at half the visible height with the centre anchor, so the wall's own
// coordinates run from 0 at the bottom of the screen to the visible height H at the top; its content size
// is (width of the upper half, H) and both halves stand at its horizontal centre. Openings are given as
// fractions of H: fHoleTop from the top of the screen down to the opening, fHoleSize its height. Types:
// 1 still, 2 the opening slides between the top and 0.4375 of the window height, 3 the halves close and
// part again (half-way and at half speed in the tutorial); any other type is still. Row values are used
// unchecked: an opening partly off screen stays so.
//
// Class-wide: f_Speed (points per second of the moving types) and i_Index (walls set up since clearData).
// From the 11th to the 56th wall, every 5th one raises f_Speed by H / 30, except in the tutorial.
class Wall : public engine::Sprite {
public:
    static constexpr int kHalfZ = 2;
    static constexpr int kCoinZ = 2;
    static constexpr int kCoinTag = 100;

    static float f_Speed;
    static int i_Index;

    // Autoreleased and counted in i_Index; null when the sprite cannot be initialised.
    static Wall* createWithType(float fHoleTop, float fHoleSize, float fCoinRate, int iWallType);
    // New round: i_Index 0 and f_Speed H / 6.
    static void clearData();

    // f_Speed H / 6, then initData, initSprite, initCoin.
    bool init() override;
    // Speed step, then the motion targets of the moving types.
    void initData();
    // Both halves for the current theme, placed, and the motion started.
    void initSprite();
    // Draws whether the wall gets a coin (never in the online modes) and where in the opening.
    void initCoin();
    // Starts the endless motion of types 2 and 3; nothing for the others.
    void move();
    void centreHalves();

    // Whether the world point p lies in a hit box of either half.
    bool isContainPos(const engine::Point& p) const;
    // Takes the coin when the probe (world points to the right of the hero, above and below its centre)
    // has reached it and overlaps its band: particles, sound, and "update_coin" outside the tutorial.
    void checkGetCoin(const engine::Point& upper, const engine::Point& lower);

    // Recycling during a round: the next queued course row, same halves (so the same theme).
    void reuse();
    // New round: the halves are rebuilt for the current theme and mode.
    void reset(float fHoleTop, float fHoleSize, float fCoinRate, int iWallType);
    void resetCoin();
    void removeCoin();
    // Stops every motion of the wall and its halves.
    void endGame();

    Fire* getTopFire() const { return pTopFire; }
    Fire* getBottomFire() const { return pBottomFire; }
    Coin* getCoin() const { return pCoin; }
    float getHoleTop() const { return fHoleTop; }
    float getHoleSize() const { return fHoleSize; }
    float getCoinRate() const { return fCoinRate; }
    int getWallType() const { return iWallType; }
    float getTopHighY() const { return fTopHighY; }
    float getTopLowY() const { return fTopLowY; }
    float getBottomHighY() const { return fBottomHighY; }
    float getBottomLowY() const { return fBottomLowY; }
    float getTopShift() const { return fTopShift; }
    float getBottomShift() const { return fBottomShift; }
    float getTopTime() const { return fTopTime; }
    float getBottomTime() const { return fBottomTime; }

protected:
    Wall() = default;

private:
    // A half's endless motion there and back, built with the wall and given each row's targets.
    struct Motion {
        engine::RefPtr<engine::MoveBy> there;
        engine::RefPtr<engine::MoveBy> back;
        engine::RefPtr<engine::Sequence> round;
        engine::RefPtr<engine::Action> forever;
    };
    template <typename Move> static void buildMotion(Motion& motion);
    static void runMotion(Fire* half, Motion& motion, float time, const engine::Point& there,
                          const engine::Point& back);
    void store(float holeTop, float holeSize, float coinRate, int wallType);
    // The upper half's height: the theme's body height before the halves exist.
    float topHeight() const;
    void placeHalves();
    void stopHalves();

    Fire* pTopFire = nullptr; // children, kept alive by the wall
    Fire* pBottomFire = nullptr;
    Coin* pCoin = nullptr;           // child while set
    engine::RefPtr<Coin> pSpareCoin; // the wall's one coin, up or not; null when it cannot be built
    // A coin's particles and their life, built once and run again for each coin taken.
    engine::RefPtr<engine::ParticleSystem> pCoinParticles; // null when the particle file is unusable
    engine::RefPtr<engine::Action> pCoinParticlesLife;
    Motion slideTop; // type 2
    Motion slideBottom;
    Motion closeTop; // type 3
    Motion closeBottom;
    float fHoleTop = 0.0f;
    float fHoleSize = 0.0f;
    float fCoinRate = 0.0f;
    int iWallType = 1;
    float fTopHighY = 0.0f;
    float fTopLowY = 0.0f;
    float fBottomHighY = 0.0f;
    float fBottomLowY = 0.0f;
    float fTopShift = 0.0f;
    float fBottomShift = 0.0f;
    float fTopTime = 0.0f;
    float fBottomTime = 0.0f;
};

} // namespace game

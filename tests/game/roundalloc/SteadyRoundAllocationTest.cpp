// Heap allocations per frame in a running round, counted by a replacement of the global allocation
// functions (tests/support/AllocationCounter, so this suite is a program of its own). The hero's and the
// springs' actions are built once and run again, so bounces allocate nothing, nor do the frames of
// flight; what a crossing sets off (the scroll's schedule, the recycled wall's coin, the score's text and
// its save, a coin's particles) still does.

#include "tests/game/play/GameSceneFixture.h"
#include "engine/io/SettingsStore.h"
#include "tests/support/AllocationCounter.h"

namespace scenetest {
namespace {

// The counter sees an allocation, so a zero below means nothing was allocated. A direct call of the
// allocation function, which no compiler may leave out.
TEST(AllocationCounterTest, CountsEveryAllocation) {
    const long before = testsupport::allocationCount();
    void* block = ::operator new(16);
    ::operator delete(block);
    EXPECT_EQ(testsupport::allocationCount() - before, 1);
}

TEST_F(GameSceneTest, FramesOfFlightAllocateNothing) {
    startNormalRound();
    waitForRound();
    game::Hero* hero = game::Hero::getInstance();
    // A few crossings first, so walls and springs have scrolled and been recycled; then no more taps:
    // the hero bounces on its spring until it wears out and falls.
    while (scene->isRoundRunning() && (hero->getCount() < 3 || hero->isCrossing()))
        playFrame();
    ASSERT_TRUE(scene->isRoundRunning());
    long steadyFrames = 0, steadyAllocations = 0;
    long quiet = 0; // frames since the last event
    float lastVec = hero->getVec();
    while (scene->isRoundRunning()) {
        // The settings writer may still be at a write an earlier frame handed over; what it allocates on
        // its own thread is not the frame's.
        engine::SettingsStore::getInstance().drain();
        const long before = testsupport::allocationCount();
        director->step(kFrame);
        const long made = testsupport::allocationCount() - before;
        // A bounce and the highest point (a new picture) are events; the scroll and recycling steps of the
        // last crossing end within 30 frames of it.
        const bool top = (lastVec > 0) != (hero->getVec() > 0);
        const bool event = top || !hero->isMoveable();
        lastVec = hero->getVec();
        quiet = event ? 0 : quiet + 1;
        if (quiet > 30) {
            ++steadyFrames;
            steadyAllocations += made;
            EXPECT_EQ(made, 0) << "at height " << hero->getPositionY();
        }
    }
    EXPECT_GT(steadyFrames, 30);
    EXPECT_EQ(steadyAllocations, 0);
}

// A round played by taps: every frame from half a second after a crossing's tap to the next tap allocates
// nothing, the bounces on the springs (landing, squash, take-off) and the hero's turn at the top
// included. What a crossing sets off in its first 30 frames (the scroll, the recycled wall and spring,
// the score shown and saved, a coin's particles) is left out.
TEST_F(GameSceneTest, BouncesBetweenCrossingsAllocateNothing) {
    startNormalRound();
    waitForRound();
    game::Hero* hero = game::Hero::getInstance();
    long sinceTap = 0, checked = 0, bounceFrames = 0;
    while (scene->isRoundRunning() && hero->getCount() < 12) {
        engine::SettingsStore::getInstance().drain();
        const auto at = player.decide();
        const bool onSpring = !hero->isMoveable() && !hero->isCrossing();
        const long before = testsupport::allocationCount();
        if (at)
            tapAt(*at);
        else
            director->step(kFrame);
        const long made = testsupport::allocationCount() - before;
        sinceTap = at ? 0 : sinceTap + 1;
        // The first crossing and bounce build what later ones run again.
        if (sinceTap <= 30 || hero->getCount() < 2 || !scene->isRoundRunning()) continue;
        ++checked;
        if (onSpring || !hero->isMoveable()) ++bounceFrames;
        EXPECT_EQ(made, 0) << "crossing " << hero->getCount() << ", frame " << sinceTap << " after the tap, height "
                           << hero->getPositionY() << (onSpring ? ", on the spring" : "");
    }
    EXPECT_EQ(hero->getCount(), 12);
    EXPECT_GT(checked, 200);
    EXPECT_GT(bounceFrames, 20);
}

} // namespace
} // namespace scenetest

// Heap allocations per frame in a running round, counted by a replacement of the global allocation
// functions (tests/support/AllocationCounter, so this suite is a program of its own). Frames in which
// something happens (a tap, a bounce, a crossing and the scroll it starts, a wall or spring recycled, the
// score shown) build their short-lived actions and texts; the frames between them, the hero in flight,
// allocate nothing.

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

} // namespace
} // namespace scenetest

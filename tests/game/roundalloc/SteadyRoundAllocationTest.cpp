// Heap allocations per frame in a running round, counted by a replacement of the global allocation
// functions (so this suite is a program of its own). Frames in which something happens (a tap, a bounce,
// a crossing and the scroll it starts, a wall or spring recycled, the score shown) build their short-lived
// actions and texts; the frames between them, the hero in flight, allocate nothing.

#include "tests/game/play/GameSceneFixture.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace scenetest {
namespace {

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
        const long before = allocations.load();
        director->step(kFrame);
        const long made = allocations.load() - before;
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

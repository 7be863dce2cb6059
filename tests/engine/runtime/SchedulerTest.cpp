/*
 * Checks when the scheduler calls timers and per-frame updates, by stepping the Director with
 * fixed frame times and noting which frames bring a call. A timer adds up frame time until its
 * interval is reached, calls once and starts from zero again. Timers belong to a node and run only
 * while that node runs: pausing, leaving the scene or never entering it stops them. Several tests
 * change the schedule from inside a callback, where removals count at once and additions start
 * with the next frame.
 */
#include "engine/runtime/Scheduler.h"

#include "engine/scene/Node.h"
#include "tests/engine/EngineTest.h"

#include <vector>

using namespace engine;

namespace {

class SchedulerTest : public enginetest::EngineTest {
protected:
    // The scene keeps the node alive, so the returned pointer is good until the node is removed
    // from it.
    Node* addNode() {
        Node* node = Node::create();
        scene->addChild(node);
        return node;
    }
};

struct TimingCase {
    const char* name;
    float interval;
    // Counts the calls after the first, so a timer runs repeat + 1 times in all.
    unsigned repeat;
    float delay;
    float dt;
    int frames;
    std::vector<int> expectedFrames; // the frames (1-based) in which the callback runs
};

// The last value is included when the stride lands on it: range(2, 8, 2) gives 2, 4, 6, 8.
std::vector<int> range(int first, int last, int stride = 1) {
    std::vector<int> v;
    for (int f = first; f <= last; f += stride)
        v.push_back(f);
    return v;
}

TEST_F(SchedulerTest, IntervalRepeatAndDelayTiming) {
    constexpr unsigned kForever = Scheduler::kRepeatForever;
    // Frames last 1/60 s. An interval of 0.02 is not reached by one frame (0.0167) but is by two
    // (0.0333), and since the extra 0.0133 is dropped the next call is in frame 4; carried over,
    // it would come in frame 3. A delay of 0.1 takes 6 frames and replaces the first interval,
    // after which 0.05 takes 3 frames each: 6, 9, 12. A frame of 0.1 s with an interval of 0.01
    // still brings one call, not ten.
    const TimingCase cases[] = {
        {"0.01 s with repeat 20: 21 steps, one per frame", 0.01f, 20, 0, enginetest::kFrame, 40,
         range(1, 21)},
        {"shorter than a frame: once per frame", 0.001f, kForever, 0, enginetest::kFrame, 5, range(1, 5)},
        {"interval 0: every frame", 0.0f, kForever, 0, enginetest::kFrame, 5, range(1, 5)},
        {"accumulator restarts at 0 after a call", 0.02f, kForever, 0, enginetest::kFrame, 8, range(2, 8, 2)},
        {"exact multiple of the frame", 0.1f, kForever, 0, enginetest::kFrame, 18, {6, 12, 18}},
        {"one second", 1.0f, kForever, 0, enginetest::kFrame, 120, {60, 120}},
        {"repeat 0 is one call", 0.05f, 0, 0, enginetest::kFrame, 20, {3}},
        {"delay first, then the interval", 0.05f, 2, 0.1f, enginetest::kFrame, 30, {6, 9, 12}},
        {"once after a delay", 0.0f, 0, 0.5f, enginetest::kFrame, 60, {30}},
        {"long frames still call once each", 0.01f, 3, 0, 0.1f, 10, range(1, 4)},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        std::vector<int> calls;
        int frame = 0;
        node->schedule(
            "t", [&](float) { calls.push_back(frame); }, c.interval, c.repeat, c.delay);
        // The callback captures this counter by reference, so the number it records is the frame
        // being stepped.
        for (frame = 1; frame <= c.frames; ++frame)
            director->step(c.dt);
        EXPECT_EQ(calls, c.expectedFrames);
        // The timer refers to locals of this round, so it has to be gone before they are.
        node->removeFromParent();
    }
}

TEST_F(SchedulerTest, CallbackGetsTheTimeAccumulatedSinceItsLastCall) {
    Node* node = addNode();
    std::vector<float> seen;
    node->schedule(
        "t", [&](float dt) { seen.push_back(dt); }, 0.03f);
    // The interval of 0.03 is passed in every second frame, so four frames bring two calls. Each
    // gets the full 0.0333 that has built up, not the interval.
    frames(4);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(seen[0], 2 * enginetest::kFrame, 1e-6);
    EXPECT_NEAR(seen[1], 2 * enginetest::kFrame, 1e-6);
}

TEST_F(SchedulerTest, SchedulingAgainRestartsWithTheNewSettings) {
    Node* node = addNode();
    int calls = 0;
    node->schedule(
        "t", [&](float) { ++calls; }, 0.0f, 5);
    frames(3);
    // The same key replaces the running timer instead of adding a second one. The three calls so
    // far stand, and repeat 1 brings two more, whatever was left of the old repeat.
    node->schedule(
        "t", [&](float) { ++calls; }, 0.0f, 1);
    frames(10);
    EXPECT_EQ(calls, 3 + 2);
}

class Ticker : public Node {
public:
    static Ticker* create() {
        auto* t = new Ticker();
        return finishCreate(t, t->init());
    }
    void tick(float) { ++ticks; }
    void update(float) override { order.push_back(tag()); }
    int tag() const { return getTag(); }

    int ticks = 0;
    // Shared by all tickers so that the order between them shows; a test has to clear it before
    // use.
    static std::vector<int> order;
};
std::vector<int> Ticker::order;

TEST_F(SchedulerTest, MemberSelectorsScheduleAndUnschedule) {
    Ticker* t = Ticker::create();
    scene->addChild(t);
    t->schedule(&Ticker::tick, 0.0f);
    EXPECT_TRUE(t->isScheduled(&Ticker::tick));
    frames(2);
    t->unschedule(&Ticker::tick);
    EXPECT_FALSE(t->isScheduled(&Ticker::tick));
    frames(2);
    EXPECT_EQ(t->ticks, 2);
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenInOrderScheduled) {
    Ticker::order.clear();
    // Pairs of tag and priority. Lower priorities run first, so tag 3 at -3 leads; 2 and 4 share 0
    // and keep the order scheduled, as do 1 and 5 at 5.
    const int priorities[][2] = {{1, 5}, {2, 0}, {3, -3}, {4, 0}, {5, 5}};
    for (const auto& [tag, priority] : priorities) {
        Ticker* t = Ticker::create();
        t->setTag(tag);
        scene->addChild(t);
        t->scheduleUpdateWithPriority(priority);
    }
    frames(1);
    EXPECT_EQ(Ticker::order, (std::vector<int>{3, 2, 4, 1, 5}));
}

TEST_F(SchedulerTest, ChangesFromInsideCallbacksAreSafe) {
    Node* a = addNode();
    Node* b = addNode();
    std::vector<const char*> calls;
    // a is scheduled before b, so this callback runs first and the victim's turn is still ahead
    // when it is unscheduled.
    a->schedule("first", [&](float) {
        calls.push_back("a");
        b->unschedule("victim");                                      // later in this frame: never runs
        a->unschedule("first");                                       // itself: finishes this call
        a->schedule("late", [&](float) { calls.push_back("late"); }); // starts next frame
        b->removeFromParent();                                        // b dies at the end of the call
    });
    b->schedule("victim", [&](float) { calls.push_back("victim"); });
    frames(1);
    EXPECT_EQ(calls, (std::vector<const char*>{"a"}));
    frames(1);
    EXPECT_EQ(calls, (std::vector<const char*>{"a", "late"}));
}

TEST_F(SchedulerTest, ScheduledFromAnUpdateStartsNextFrame) {
    Node* node = addNode();
    int calls = 0;
    director->getScheduler()->scheduleUpdate(node, 0, [&](float) {
        node->unscheduleUpdate();
        // Added while updates are running, the timer does not get a call in the same frame, even
        // with no interval to wait for.
        node->schedule("timer", [&calls](float) { ++calls; });
    });
    frames(1);
    EXPECT_EQ(calls, 0);
    frames(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, NodeRemovingItselfFromItsOwnCallbackIsSafe) {
    Node* node = addNode();
    frames(1); // the pool lets go: the scene holds the only reference
    ASSERT_EQ(node->getReferenceCount(), 1u);
    int calls = 0;
    node->schedule("t", [&calls, node](float) {
        ++calls;
        node->removeFromParent(); // the last reference goes; the scheduler holds it for the call
    });
    // Three frames but one call: leaving the scene has also ended the timer.
    frames(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, PausedTargetNeitherRunsNorAccumulates) {
    Node* node = addNode();
    int calls = 0;
    node->schedule(
        "t", [&](float) { ++calls; }, 0.1f);
    // Five frames add up to 0.083 of the 0.1 needed. The 30 paused frames add nothing, and the one
    // after resuming is the sixth that counts, which completes the interval.
    frames(5);
    node->pauseSchedulerAndActions();
    frames(30);
    EXPECT_EQ(calls, 0);
    node->resumeSchedulerAndActions();
    frames(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, NodeNotRunningWaitsUntilItEnters) {
    Node* node = Node::create();
    // No scene holds the node yet, and the first step drains the pool, so the test needs a
    // reference of its own.
    node->retain();
    int calls = 0;
    node->schedule("t", [&](float) { ++calls; });
    frames(3);
    EXPECT_EQ(calls, 0);
    scene->addChild(node);
    // Three frames bring three calls: the frames before the node entered are not made up for.
    frames(3);
    EXPECT_EQ(calls, 3);
    node->release();
}

} // namespace

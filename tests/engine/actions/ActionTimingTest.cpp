/*
 * Measures in which frame composite actions end and in which frame the calls inside them run, with
 * steps of 1/60 s. Most timings sit in one table, whose rows build an action, run it on a new node
 * through framesToFinish and compare the frame count and the recorded marks. The marks vector and
 * the frame counter belong to the fixture, so they must be cleared before each row. The separate
 * tests cover a single long frame, endless repeats and actions started before their node is in the
 * scene.
 */
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/scene/Node.h"
#include "tests/engine/EngineTest.h"

#include <functional>
#include <vector>

using namespace engine;

namespace {

// Frame-exact timing of the composite actions at 60 frames per second.
class ActionTimingTest : public enginetest::EngineTest {
public:
    Node* addNode() {
        Node* node = Node::create();
        scene->addChild(node);
        return node;
    }
    // Frames until the node has no running action; -1 if it still runs after `limit` frames.
    int framesToFinish(Node* node, int limit = 600) {
        // The frame is counted from 1 and checked after its step, so an action that ends in the
        // first step gives 1, not 0.
        for (int frame = 1; frame <= limit; ++frame) {
            director->step(enginetest::kFrame);
            ++frame_;
            if (node->getNumberOfRunningActions() == 0) return frame;
        }
        return -1;
    }
    // Public because the table's lambdas call it through an ActionTimingTest&, and a derived test
    // class may not reach a protected member that way. The counter goes up after a step returns,
    // so during step n it holds n - 1 and the call records n.
    CallFunc* mark() {
        return CallFunc::create([this] { marks.push_back(frame_ + 1); });
    }

    std::vector<int> marks; // frames (1-based) in which a mark() ran
    // Advanced by framesToFinish alone; frames() and a direct director->step leave it as it is.
    int frame_ = 0;
};

struct TimingCase {
    const char* name;
    // Takes the fixture so that the mark() calls inside the action write to the marks of the
    // running test.
    std::function<FiniteTimeAction*(ActionTimingTest&)> make;
    int frames;
    std::vector<int> marks;
};

TEST_F(ActionTimingTest, CompositeTimingTable) {
    auto mk = [](ActionTimingTest& t) { return t.mark(); };
    // A part ends in the first frame whose total time reaches its end, so the expected frame is
    // the time x 60, rounded up: 0.36 s is 21.6 frames and ends in frame 22.
    const TimingCase cases[] = {
        {"delay 0.1 s: 6 frames", [](auto&) { return DelayTime::create(0.1f); }, 6, {}},
        {"0.1 s + 0.1 s ends after exactly 0.2 s",
         [](auto&) { return Sequence::create(DelayTime::create(0.1f), DelayTime::create(0.1f)); },
         12,
         {}},
        {"leftover carries: 0.025 s x 4 = 0.1 s",
         [](auto&) {
             // Each delay is 1.5 frames. Rounding every one up to whole frames would take 8
             // frames; carrying the unused half on takes 6.
             return Sequence::create(DelayTime::create(0.025f), DelayTime::create(0.025f),
                                     DelayTime::create(0.025f), DelayTime::create(0.025f));
         },
         6,
         {}},
        {"call after a delay runs in the frame the delay ends",
         [mk](auto& t) {
             // The second call is due at 0.18 s, or 10.8 frames, hence frame 11. Counting the
             // delays apart would give 6 + 5 as well, so the four-part row further down is the
             // stricter check.
             return Sequence::create(DelayTime::create(0.1f), mk(t), DelayTime::create(0.08f), mk(t));
         },
         11,
         {6, 11}},
        {"zero delay then call: first frame",
         [mk](auto& t) { return Sequence::create(DelayTime::create(0.0f), mk(t)); },
         1,
         {1}},
        {"spawn lasts as long as its longest part",
         [mk](auto& t) {
             return Spawn::create(Sequence::create(DelayTime::create(0.05f), mk(t)), DelayTime::create(0.2f));
         },
         12,
         {3}},
        {"spawn then the next step uses the leftover",
         [mk](auto& t) {
             // The spawn ends at 0.03 s, inside frame 2. The following delay starts from there and
             // ends at 0.05 s, which is frame 3.
             return Sequence::create(Spawn::create(DelayTime::create(0.03f), DelayTime::create(0.025f)),
                                     DelayTime::create(0.02f), mk(t));
         },
         3,
         {3}},
        {"repeat 4 of 0.05 s + call",
         [mk](auto& t) { return Repeat::create(Sequence::create(DelayTime::create(0.05f), mk(t)), 4); },
         12,
         {3, 6, 9, 12}},
        {"repeat of runs shorter than a frame: 36 x 0.01 s in 0.36 s",
         [](auto&) { return Repeat::create(DelayTime::create(0.01f), 36); },
         22,
         {}},
        {"0.36 s as one delay", [](auto&) { return DelayTime::create(0.36f); }, 22, {}},
        {"0.36 s as 0.1 + 0.08 + 0.06 + 0.12 with calls between",
         [mk](auto& t) {
             // The calls fall due at 0.1, 0.18, 0.24 and 0.36 s: 6, 10.8, 14.4 and 21.6 frames,
             // rounded up to 6, 11, 15 and 22.
             return Sequence::create(DelayTime::create(0.1f), mk(t), DelayTime::create(0.08f), mk(t),
                                     DelayTime::create(0.06f), mk(t), DelayTime::create(0.12f), mk(t));
         },
         22,
         {6, 11, 15, 22}},
        {"repeat 0 ends at once", [](auto&) { return Repeat::create(DelayTime::create(1.0f), 0); }, 1, {}},
        {"empty sequence ends at once", [](auto&) { return Sequence::create(nullptr); }, 1, {}},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        marks.clear();
        // Must be reset together with marks before the action runs, or the row would record frames
        // counted on from the row before.
        frame_ = 0;
        Node* node = addNode();
        node->runAction(c.make(*this));
        EXPECT_EQ(framesToFinish(node), c.frames);
        EXPECT_EQ(marks, c.marks);
        node->removeFromParent();
    }
}

TEST_F(ActionTimingTest, SpinOf36TurnsOf20DegreesEndsAt720In022Frames) {
    Node* node = addNode();
    node->runAction(Repeat::create(RotateBy::create(0.01f, 20.0f), 36));
    // 35 of the 36 turns fit into this time: 35 x 20 = 700 degrees.
    frames(21); // 0.35 s
    EXPECT_NEAR(node->getRotation(), 700.0f, 1e-2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frames(1); // 0.3667 s: past 0.36 s
    // Compared exactly, unlike the value on the way: the end must carry no rounding error from the
    // 36 turns.
    EXPECT_EQ(node->getRotation(), 720.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTimingTest, OneLongFrameRunsEveryStepItCovers) {
    Node* node = addNode();
    node->runAction(
        Sequence::create(MoveBy::create(0.1f, {10, 0}), mark(), MoveBy::create(0.1f, {0, 10}), mark()));
    director->step(0.5f);
    // Both marks read 1 because both calls run within the same step, while the counter is still 0.
    EXPECT_EQ(marks, (std::vector<int>{1, 1}));
    EXPECT_EQ(node->getPosition(), Point(10, 10));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTimingTest, RepeatForeverKeepsTheBeatWithoutDrift) {
    Node* node = addNode();
    int calls = 0;
    node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.1f), CallFunc::create([&calls] { ++calls; }))));
    // One round is 6 frames, so 600 frames give 100 calls. Call 101 is due in frame 606, not one
    // frame sooner or later.
    frames(600); // 10 s
    EXPECT_EQ(calls, 100);
    frames(5);
    EXPECT_EQ(calls, 100);
    frames(1);
    EXPECT_EQ(calls, 101);
}

TEST_F(ActionTimingTest, RepeatForeverOfAnInstantRunsOncePerFrame) {
    Node* node = addNode();
    int calls = 0;
    // A call takes no time, so using up a frame's leftover by repeating would never end; one run
    // per frame is the limit.
    node->runAction(RepeatForever::create(CallFunc::create([&calls] { ++calls; })));
    frames(3);
    EXPECT_EQ(calls, 3);
}

TEST_F(ActionTimingTest, ActionRunBeforeEnteringWaitsForTheNode) {
    Node* node = Node::create();
    // The node has no parent yet, so without this reference the pool would free it during the
    // frames below.
    node->retain();
    node->runAction(MoveBy::create(0.1f, {60, 0}));
    frames(10);
    EXPECT_EQ(node->getPosition(), Point(0, 0));
    scene->addChild(node);
    // The ten frames outside the scene did not count: three frames are 0.05 s of 0.1 s, half of
    // the 60 units.
    frames(3);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3);
    node->release();
}

} // namespace

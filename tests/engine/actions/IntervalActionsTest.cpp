/*
 * Checks the values that moves, scales, turns, tints and fades give a node while they run and when
 * they end. The table test sends each action through the same path: prepare a new node, run the
 * action, look after three frames and again after six. The later tests chain actions, where each
 * step depends on the state the one before left behind, and run a kept sequence a second time with
 * new targets.
 */
#include "engine/actions/CallFuncN.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/Hide.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/actions/TintTo.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "tests/engine/EngineTest.h"

#include <functional>

using namespace engine;

namespace {

class IntervalActionsTest : public enginetest::EngineTest {
protected:
    Node* addNode() {
        Node* node = Node::create();
        scene->addChild(node);
        return node;
    }
};

// Each action runs for 0.1 s (6 frames); the node is checked half way and at the end.
struct ValueCase {
    const char* name;
    std::function<void(Node*)> setUp;
    std::function<Action*()> make;
    // Called twice for a case, first with atEnd false at 0.05 s and then with true at 0.1 s.
    std::function<void(const Node*, bool atEnd)> check;
};

TEST_F(IntervalActionsTest, StartMiddleAndEndValues) {
    // The start values are chosen to tell similar rules apart. A turn from 350 to 10 degrees goes
    // forward by 20 and ends at 370, not wrapped to 10. The fade out is given opacity 10 but
    // begins at 255, so half way it is at 128, not 5.
    const ValueCase cases[] = {
        {"move to", [](Node* n) { n->setPosition(10, 10); },
         [] {
             return MoveTo::create(0.1f, {70, -50});
         },
         [](const Node* n, bool end) { EXPECT_EQ(n->getPosition(), end ? Point(70, -50) : Point(40, -20)); }},
        {"move by", [](Node* n) { n->setPosition(10, 10); },
         [] {
             return MoveBy::create(0.1f, {60, 0});
         },
         [](const Node* n, bool end) { EXPECT_NEAR(n->getPositionX(), end ? 70 : 40, 1e-4); }},
        {"scale to x and y", [](Node* n) { n->setScale(1.0f); },
         [] { return ScaleTo::create(0.1f, 2.0f, 0.0f); },
         [](const Node* n, bool end) {
             // Each axis has its own target: from 1, x goes up to 2 while y goes down to 0, so
             // half way they are 1.5 and 0.5.
             EXPECT_NEAR(n->getScaleX(), end ? 2.0 : 1.5, 1e-5);
             EXPECT_NEAR(n->getScaleY(), end ? 0.0 : 0.5, 1e-5);
         }},
        {"scale by multiplies", [](Node* n) { n->setScale(0.5f); },
         [] { return ScaleBy::create(0.1f, 3.0f); },
         [](const Node* n, bool end) { EXPECT_NEAR(n->getScale(), end ? 1.5 : 1.0, 1e-5); }},
        {"rotate by", [](Node* n) { n->setRotation(30); }, [] { return RotateBy::create(0.1f, -90.0f); },
         [](const Node* n, bool end) { EXPECT_NEAR(n->getRotation(), end ? -60 : -15, 1e-4); }},
        {"rotate to takes the short way", [](Node* n) { n->setRotation(350); },
         [] { return RotateTo::create(0.1f, 10.0f); },
         [](const Node* n, bool end) { EXPECT_NEAR(n->getRotation(), end ? 370 : 360, 1e-4); }},
        {"tint to",
         [](Node* n) {
             n->setColor({255, 255, 255});
         },
         [] { return TintTo::create(0.1f, 150, 150, 155); },
         [](const Node* n, bool end) {
             // Half way from 255 to 150 is 202.5, which becomes 203; from 255 to 155 it is 205.
             // The half-way opacity of 127.5 becomes 128 in the same way.
             EXPECT_EQ(n->getColor(), (end ? Color3B{150, 150, 155} : Color3B{203, 203, 205}));
         }},
        {"fade to from the current opacity", [](Node* n) { n->setOpacity(200); },
         [] { return FadeTo::create(0.1f, 100); },
         [](const Node* n, bool end) { EXPECT_EQ(n->getOpacity(), end ? 100 : 150); }},
        {"fade in starts from transparent", [](Node* n) { n->setOpacity(255); },
         [] { return FadeIn::create(0.1f); },
         [](const Node* n, bool end) { EXPECT_EQ(n->getOpacity(), end ? 255 : 128); }},
        {"fade out starts from opaque", [](Node* n) { n->setOpacity(10); },
         [] { return FadeOut::create(0.1f); },
         [](const Node* n, bool end) { EXPECT_EQ(n->getOpacity(), end ? 0 : 128); }},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        c.setUp(node);
        node->runAction(c.make());
        // Half of the 6 frames; the next three complete the action, which must then be gone from
        // the node.
        frames(3);
        c.check(node, false);
        frames(3);
        c.check(node, true);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        node->removeFromParent();
    }
}

TEST_F(IntervalActionsTest, StepsOfASequenceStartFromWhereThePreviousLeftTheNode) {
    Node* node = addNode();
    node->runAction(
        Sequence::create(MoveTo::create(0.05f, {100, 0}), MoveBy::create(0.05f, {0, 50}), Hide::create()));
    // The two moves fill 0.1 s exactly. Hide takes no time, so it runs in the same sixth frame and
    // the node is already invisible here.
    frames(6);
    EXPECT_EQ(node->getPosition(), Point(100, 50));
    EXPECT_FALSE(node->isVisible());
    node->runAction(Show::create());
    frames(1);
    EXPECT_TRUE(node->isVisible());
}

// A sequence kept and run again with new targets and durations: it goes where and as long as the new
// ones say, as a sequence built afresh would.
TEST_F(IntervalActionsTest, RetargetedMovesRunAgainWithTheirNewTargets) {
    Node* node = addNode();
    // The references keep the actions alive between the two runs, since a finished action is no
    // longer held for the node. They also let the test reach the parts inside the sequence.
    RefPtr<MoveBy> to(MoveTo::create(0.05f, {100, 0}));
    RefPtr<MoveBy> by(MoveBy::create(0.05f, {0, 50}));
    RefPtr<Sequence> both(Sequence::create(to.get(), by.get()));
    node->runAction(both.get());
    frames(6);
    EXPECT_EQ(node->getPosition(), Point(100, 50));

    to->retarget(0.1f, {-20, 10});
    by->retarget(0.05f, {5, 0});
    // Takes the new durations of the parts into the sequence, 0.1 + 0.05 = 0.15 s, so it must
    // follow both retarget calls and come before the next run.
    both->retime();
    EXPECT_FLOAT_EQ(both->getDuration(), 0.15f);
    node->runAction(both.get());
    // The second run starts where the first ended, at (100, 50). Half way to (-20, 10) is (40,
    // 30).
    frames(3);
    EXPECT_NEAR(node->getPositionX(), 40.0f, 0.01f); // half way to (-20, 10)
    EXPECT_NEAR(node->getPositionY(), 30.0f, 0.01f);
    frames(6);
    // The move by (5, 0) counts from the new target (-20, 10), not from where the run began, which
    // gives (-15, 10).
    EXPECT_EQ(node->getPosition(), Point(-15, 10));
}

TEST_F(IntervalActionsTest, CallFuncNPassesTheNodeRunningIt) {
    Node* node = addNode();
    Node* seen = nullptr;
    node->runAction(CallFuncN::create([&seen](Node* n) { seen = n; }));
    frames(1);
    EXPECT_EQ(seen, node);
}

} // namespace

/*
 * Runs actions on nodes in a scene and checks what the manager holds and when it steps it. Nodes
 * start and stop actions by pointer or tag, and frames() advances the engine so that actions run
 * and finish. The later tests change the set of actions while it is being stepped, from inside a
 * callback.
 */
#include "engine/runtime/ActionManager.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/scene/Node.h"
#include "tests/engine/EngineTest.h"

using namespace engine;

namespace {

class ActionManagerTest : public enginetest::EngineTest {
protected:
    // The node joins the scene at once, so the scene keeps it alive after the pool has let go.
    Node* addNode() {
        Node* node = Node::create();
        scene->addChild(node);
        return node;
    }
};

TEST_F(ActionManagerTest, TagsFindAndStopActions) {
    Node* node = addNode();
    Action* a = node->runAction(DelayTime::create(1.0f));
    a->setTag(5);
    Action* b = node->runAction(DelayTime::create(1.0f));
    // Two actions share tag 5 on purpose: lookup finds the one added first, and stopping by tag
    // removes just that one.
    b->setTag(5);
    node->runAction(RepeatForever::create(DelayTime::create(0.1f)))->setTag(6);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    EXPECT_EQ(node->getActionByTag(5), a);
    node->stopActionByTag(5);
    EXPECT_EQ(node->getActionByTag(5), b);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    // Stopping a tag that is not there must change nothing.
    node->stopActionByTag(42); // absent
    node->stopAction(b);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getActionByTag(6), nullptr);
}

TEST_F(ActionManagerTest, ManagerHoldsActionsOnlyWhileTheyRun) {
    Node* node = addNode();
    auto* move = MoveBy::create(0.05f, {1, 0});
    // Our own reference lets the count be read after the action has finished.
    move->retain();
    node->runAction(move);
    EXPECT_EQ(move->getReferenceCount(), 3u); // us, the pool, the manager
    // 0.05 s is three frames of 1/60 s, enough to finish the move. The manager and the pool have
    // then let go, leaving our reference.
    frames(3);
    EXPECT_EQ(move->getReferenceCount(), 1u);
    move->release();
}

TEST_F(ActionManagerTest, CallbackMayStopItsOwnNodeAndRemoveIt) {
    Node* node = addNode();
    Node* other = addNode();
    frames(1); // only the scene holds the nodes now
    // The callback removes both the action being stepped and the node that owns it, which the
    // scene alone was keeping alive. The manager has to get through the rest of that step without
    // touching either once freed.
    node->runAction(Sequence::create(CallFunc::create([node] {
                                         node->stopAllActions();
                                         node->removeFromParent();
                                     }),
                                     DelayTime::create(1.0f)));
    // A neighbour that must still be there and running after the removal.
    other->runAction(DelayTime::create(1.0f));
    frames(2);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionManagerTest, ActionAddedDuringAStepStartsNextFrame) {
    Node* node = addNode();
    node->runAction(CallFunc::create([node] { node->runAction(MoveBy::create(1.0f / 60, {6, 0})); }));
    // The callback runs in this frame and adds a move that lasts one frame. If the move were
    // stepped at once, the node would already be at 6.
    frames(1);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    frames(1);
    EXPECT_NEAR(node->getPositionX(), 6.0f, 1e-4);
}

TEST_F(ActionManagerTest, RunningTheSameActionTwiceKeepsOneRun) {
    Node* node = addNode();
    auto* delay = DelayTime::create(1.0f);
    node->runAction(delay);
    // The repeated call must not add a second entry for the same action.
    node->runAction(delay);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

} // namespace

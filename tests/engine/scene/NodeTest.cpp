/*
 * Builds small node trees, runs frames through the fixture and compares the outcome with literal
 * values. Logging nodes append each lifecycle step to one vector owned by the fixture, so a test
 * checks the order of steps and not just that they happened. The autorelease pool matters
 * throughout: a created node belongs to it until a frame has run, so reference counts and
 * destruction depend on where frames() is called. Tests that need running nodes attach them to the
 * fixture's scene, while the sorting, tag and color tests work on detached trees.
 */
#include "engine/scene/Node.h"

#include "engine/actions/DelayTime.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/ActionManager.h"
#include "engine/runtime/Scheduler.h"
#include "tests/engine/EngineTest.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

// Records lifecycle calls and its own destruction into a shared log.
class LoggingNode : public Node {
public:
    // Constructs, runs init and hands the result to finishCreate. The caller gets no reference of
    // its own: after one addChild the count is 2, the parent's and the pool's. The log must
    // outlive the node, as the destructor still writes to it.
    static LoggingNode* create(std::string name, std::vector<std::string>* log) {
        auto* node = new LoggingNode(std::move(name), log);
        return finishCreate(node, node->init());
    }
    // This body runs before the base destructor lets go of the children, so a dying parent logs
    // "~p" before "~c".
    ~LoggingNode() override { log_->push_back("~" + name_); }
    // The base call comes first and enters the children, so their lines precede this node's. The
    // hook runs last and may change the tree while the parent is still walking its children.
    void onEnter() override {
        Node::onEnter();
        log_->push_back("enter " + name_);
        if (onEnterHook) onEnterHook();
    }
    // Logs before the base call passes the exit on to the children, which gives parent first, the
    // reverse of onEnter.
    void onExit() override {
        log_->push_back("exit " + name_);
        Node::onExit();
    }
    void cleanup() override {
        log_->push_back("cleanup " + name_);
        Node::cleanup();
    }
    // Records the alpha that visit() worked out for this node, and leaves the renderer untouched.
    void draw(Renderer&, const AffineTransform&, const Color4B& displayed) override {
        log_->push_back("draw " + name_ + " " + std::to_string(displayed.a));
    }

    // Empty unless a test sets it, hence the check before the call.
    std::function<void()> onEnterHook;

private:
    LoggingNode(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    std::string name_;
    std::vector<std::string>* log_;
};

// Does nothing and reports no draw calls; it exists because visit() needs a renderer argument.
class CountingRenderer : public Renderer {
public:
    void beginFrame() override {}
    void drawQuad(Texture*, const Vertex (&)[4], BlendMode) override {}
    void endFrame() override {}
    unsigned getDrawCallCount() const override { return 0; }
};

class NodeTest : public enginetest::EngineTest {
protected:
    std::vector<std::string> log; // outlives the nodes, which die in TearDown at the latest
};

// Turns the stored child order into a vector that can be compared in one go; the tags serve as
// labels for the children.
std::vector<int> tagsOf(const Node* parent) {
    std::vector<int> tags;
    for (const Node* child : parent->getChildren())
        tags.push_back(child->getTag());
    return tags;
}

TEST_F(NodeTest, ChildrenSortByZOrderKeepingInsertionOrder) {
    struct Add {
        int z, tag;
    };
    // Tags number the order of insertion. Sorted by z, -1 holds 2 and 5, 0 holds 1, 3 and 6, and 5
    // holds 4.
    const Add adds[] = {{0, 1}, {-1, 2}, {0, 3}, {5, 4}, {-1, 5}, {0, 6}};
    Node* parent = Node::create();
    for (const Add& add : adds)
        parent->addChild(Node::create(), add.z, add.tag);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{2, 5, 1, 3, 6, 4}));

    // A child whose z order changes goes after the others of its new z order.
    parent->getChildByTag(2)->setZOrder(0);
    // Tag 2 left z -1 for z 0: it lands behind 6, the last of that group, but still before 4 at z
    // 5.
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{5, 1, 3, 6, 2, 4}));
    // Going through the parent follows the same rule: 4 joins 5 at z -1 and goes behind it.
    parent->reorderChild(parent->getChildByTag(4), -1);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{5, 4, 1, 3, 6, 2}));
}

TEST_F(NodeTest, TagsFindAndRemoveTheFirstMatch) {
    Node* parent = Node::create();
    Node* first = Node::create();
    Node* second = Node::create();
    parent->addChild(first, 0, 7);
    parent->addChild(second, 0, 7);
    // Both children have tag 7 and the same z, so insertion order decides which one is found. A
    // removal takes one child per call, which leaves the second to be found next.
    EXPECT_EQ(parent->getChildByTag(7), first);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildByTag(7), second);
    parent->removeChildByTag(99); // absent: nothing happens
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

TEST_F(NodeTest, ParentRetainsChildrenAndReleasesThemOnRemoval) {
    // The RefPtr keeps the parent alive when frames(1) drains the pool; otherwise parent and child
    // would be gone before the later checks.
    RefPtr<Node> parent = Node::create();
    LoggingNode* child = LoggingNode::create("c", &log);
    parent->addChild(child);
    EXPECT_EQ(child->getParent(), parent.get());
    EXPECT_EQ(child->getReferenceCount(), 2u); // the parent and the autorelease pool
    frames(1);                                 // drains the pool
    EXPECT_EQ(child->getReferenceCount(), 1u);
    // The parent holds the last reference here, so removal destroys the child at once. Clean-up
    // comes before destruction, and no exit is logged because the child was never running.
    child->removeFromParent();
    EXPECT_EQ(log, (std::vector<std::string>{"cleanup c", "~c"}));
}

TEST_F(NodeTest, AddingToAChildThatHasAParentIsRefused) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* child = Node::create();
    a->addChild(child);
    // The second add leaves both trees as they were; a node has to be removed from its parent
    // before it can join another.
    b->addChild(child);
    EXPECT_EQ(child->getParent(), a);
    EXPECT_EQ(b->getChildrenCount(), 0u);
}

TEST_F(NodeTest, EnterAndExitFollowTheRunningScene) {
    LoggingNode* parent = LoggingNode::create("p", &log);
    // Adding to a parent that isn't running enters nothing. The whole subtree enters when its root
    // joins the running scene.
    parent->addChild(LoggingNode::create("c", &log));
    EXPECT_FALSE(parent->isRunning());
    scene->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(parent->getChildren()[0]->isRunning());
    EXPECT_EQ(log,
              (std::vector<std::string>{"enter c", "enter p"})); // children first, as the base runs first
    frames(1); // the pool lets go: the scene holds the only reference

    log.clear();
    // Stands in for the scene's reference, the last one, so that the removal can be observed apart
    // from the destruction.
    parent->retain();
    // With false no clean-up runs, so the log holds the two exits and nothing else.
    parent->removeFromParentAndCleanup(false);
    EXPECT_EQ(log, (std::vector<std::string>{"exit p", "exit c"}));
    EXPECT_FALSE(parent->getChildren()[0]->isRunning());
    log.clear();
    parent->release();
    EXPECT_EQ(log, (std::vector<std::string>{"~p", "~c"}));
}

TEST_F(NodeTest, SiblingAddedDuringAChildsOnEnterEntersOnce) {
    LoggingNode* parent = LoggingNode::create("p", &log);
    LoggingNode* a = LoggingNode::create("a", &log);
    parent->addChild(a, 5);
    // Lands before a in the children: the walk over them has already passed its slot.
    a->onEnterHook = [&] { parent->addChild(LoggingNode::create("b", &log), -5); };
    // The parent enters its children, a logs and its hook adds b, which is entered by that
    // addChild. Control then returns to the parent, which logs last.
    scene->addChild(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "enter b", "enter p"}));
    for (Node* child : parent->getChildren())
        EXPECT_TRUE(child->isRunning());
}

TEST_F(NodeTest, RemovalWithCleanupStopsActionsAndSchedules) {
    // One body serves both kinds of removal; the expected values are derived from the flag.
    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup);
        // Needed because the pool lets go in the first frame and the removal then drops the
        // scene's reference, while the node is still inspected and added again.
        RefPtr<Node> node = Node::create();
        scene->addChild(node.get());
        int calls = 0;
        node->schedule("tick", [&calls](float) { ++calls; });
        // Long enough to be still running at each check, so the action count can only drop through
        // clean-up.
        node->runAction(DelayTime::create(10.0f));
        frames(1);
        EXPECT_EQ(calls, 1);
        node->removeFromParentAndCleanup(cleanup);
        frames(1);
        EXPECT_EQ(calls, 1); // out of the scene: paused or gone
        // Leaving the scene without clean-up keeps the action and the schedule registered but
        // paused; with clean-up both are gone.
        EXPECT_EQ(node->getNumberOfRunningActions(), cleanup ? 0u : 1u);
        EXPECT_EQ(node->isScheduled("tick"), !cleanup);
        scene->addChild(node.get());
        frames(1);
        EXPECT_EQ(calls, cleanup ? 1 : 2); // without clean-up it resumes where it was
        // Cleans up by default, which also ends the schedule left over from the false round. Its
        // lambda refers to calls, and that variable dies with the iteration.
        node->removeFromParent();
    }
}

TEST_F(NodeTest, NodeDestroyedWhileScheduledIsForgotten) {
    // Declared outside the block so that the reference in the lambda stays valid while the frames
    // run.
    int calls = 0;
    {
        Node* node = Node::create();
        // The node never joins the scene, so the schedule doesn't fire in the first frame. Neither
        // the schedule nor the action keeps the node alive, and the second frame must find no
        // entry for it.
        node->schedule("tick", [&calls](float) { ++calls; });
        node->runAction(DelayTime::create(1.0f));
    }
    frames(2); // the pool drain at the end of the first frame destroys the node
    EXPECT_EQ(calls, 0);
}

// One placement of a node, with a point in the node's own space and where that point must land in
// the parent's space.
struct TransformCase {
    const char* name;
    Point position, anchor;
    Size size;
    float scaleX, scaleY, rotation;
    bool ignoreAnchor;
    Point local, expectedInParent;
};

TEST_F(NodeTest, NodeToParentTransformPlacesPoints) {
    // The anchor point is taken off, then scale and rotation apply, then the position is added. In
    // "scaled about anchor", (10,20) less (5,10) is (5,10), scaled (10,30), placed (110,80).
    // Ignoring the anchor adds the unscaled anchor point back: in the last case (0,0) becomes
    // (-5,-10), then (-10,-20), then (-5,-10).
    const TransformCase cases[] = {
        {"identity", {0, 0}, {0, 0}, {10, 10}, 1, 1, 0, false, {3, 4}, {3, 4}},
        {"translated", {100, 50}, {0, 0}, {10, 10}, 1, 1, 0, false, {3, 4}, {103, 54}},
        {"centre anchor", {100, 50}, {0.5f, 0.5f}, {10, 20}, 1, 1, 0, false, {5, 10}, {100, 50}},
        {"scaled about anchor", {100, 50}, {0.5f, 0.5f}, {10, 20}, 2, 3, 0, false, {10, 20}, {110, 80}},
        {"clockwise 90", {0, 0}, {0, 0}, {10, 10}, 1, 1, 90, false, {1, 0}, {0, -1}},
        {"clockwise 90 about centre", {50, 50}, {0.5f, 0.5f}, {10, 10}, 1, 1, 90, false, {10, 5}, {50, 45}},
        {"anchor ignored", {100, 50}, {0.5f, 0.5f}, {10, 20}, 1, 1, 0, true, {0, 0}, {100, 50}},
        {"anchor ignored scaled", {0, 0}, {0.5f, 0.5f}, {10, 20}, 2, 2, 0, true, {0, 0}, {-5, -10}},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        node->setContentSize(c.size);
        node->setAnchorPoint(c.anchor);
        node->ignoreAnchorPointForPosition(c.ignoreAnchor);
        node->setPosition(c.position);
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation(c.rotation);
        Point p = node->nodeToParentTransform().apply(c.local);
        EXPECT_TRUE(p.fuzzyEquals(c.expectedInParent, 1e-4f)) << p.x << ", " << p.y;
        // The inverse must bring the point back to where it started, within a tolerance because
        // rotation works in floating point.
        Point back = node->parentToNodeTransform().apply(p);
        EXPECT_TRUE(back.fuzzyEquals(c.local, 1e-4f));
    }
}

TEST_F(NodeTest, WorldConversionsGoThroughEveryAncestor) {
    Node* outer = Node::create();
    outer->setPosition(100, 200);
    outer->setScale(2.0f);
    Node* inner = Node::create();
    inner->setPosition(10, 0);
    inner->setRotation(90);
    outer->addChild(inner);
    scene->addChild(outer);

    // Inner turns (5,0) clockwise to (0,-5) and moves it to (10,-5); outer doubles that to
    // (20,-10) and moves it to (120,190).
    Point world = inner->convertToWorldSpace({5, 0});
    EXPECT_TRUE(world.fuzzyEquals({120, 190}, 1e-4f)) << world.x << ", " << world.y;
    EXPECT_TRUE(inner->convertToNodeSpace(world).fuzzyEquals({5, 0}, 1e-4f));

    // A later change of an ancestor moves the world position.
    outer->setPosition(0, 0);
    EXPECT_TRUE(inner->convertToWorldSpace({5, 0}).fuzzyEquals({20, -10}, 1e-4f));
}

TEST_F(NodeTest, BoundingBoxIsInParentSpace) {
    Node* node = Node::create();
    node->setContentSize({40, 20});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(100, 100);
    // Half the size lies on each side of the anchor: 100-20 is 80 and 100-10 is 90.
    EXPECT_EQ(node->boundingBox(), Rect(80, 90, 40, 20));
    // A quarter turn about the centre swaps the extents, so the box spans 90 to 110 across and 80
    // to 120 up.
    node->setRotation(90);
    Rect box = node->boundingBox();
    EXPECT_NEAR(box.getMinX(), 90, 1e-4);
    EXPECT_NEAR(box.getMinY(), 80, 1e-4);
    EXPECT_NEAR(box.size.width, 20, 1e-4);
    EXPECT_NEAR(box.size.height, 40, 1e-4);
}

TEST_F(NodeTest, VisitDrawsNegativeZFirstSkipsInvisibleAndCascadesOpacity) {
    LoggingNode* root = LoggingNode::create("root", &log);
    // Opacity doesn't cascade until it is enabled, so in the first visit only the root shows 128
    // and its children keep 255.
    root->setOpacity(128);
    root->addChild(LoggingNode::create("front", &log), 1);
    root->addChild(LoggingNode::create("back", &log), -1);
    LoggingNode* hidden = LoggingNode::create("hidden", &log);
    // Neither this child nor its parent may appear in the log: an invisible node cuts off its
    // whole subtree.
    hidden->addChild(LoggingNode::create("under-hidden", &log));
    hidden->setVisible(false);
    root->addChild(hidden, 2);

    CountingRenderer renderer;
    root->visit(renderer, AffineTransform::identity(), Color4B{});
    EXPECT_EQ(log, (std::vector<std::string>{"draw back 255", "draw root 128", "draw front 255"}));

    log.clear();
    root->setCascadeOpacityEnabled(true);
    root->visit(renderer, AffineTransform::identity(), Color4B{});
    EXPECT_EQ(log, (std::vector<std::string>{"draw back 128", "draw root 128", "draw front 128"}));
    // The children were added without a tag, so this finds the first in z order, "back". Its
    // displayed opacity is 255 scaled by 128/255.
    EXPECT_EQ(root->getChildByTag(Node::kInvalidTag)->getDisplayedOpacity(), 128);
}

TEST_F(NodeTest, DisplayedColorMultipliesThroughCascadingAncestors) {
    Node* grand = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    grand->addChild(parent);
    parent->addChild(child);
    grand->setColor({128, 255, 0});
    parent->setColor({255, 128, 255});
    child->setColor({255, 255, 255});
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{255, 255, 255}));
    parent->setCascadeColorEnabled(true);
    // Only the parent cascades, so its color multiplies into the child's and the grandparent's has
    // no effect yet.
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{255, 128, 255}));
    grand->setCascadeColorEnabled(true);
    // Each channel is now a product along the chain: red 255 by 255 by 128 gives 128, green 255 by
    // 128 by 255 gives 128, and blue meets a 0.
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{128, 128, 0}));
}

} // namespace

/*
 * Keeps a tree of nodes with cached transforms, z-ordered children, enter and exit walks and
 * drawing, and forwards actions and timers to the scheduler and action manager taken from the
 * Director. Transform setters only mark the node's own matrix dirty; it is rebuilt on the next
 * read, and world matrices are composed by walking up the parents. Joining or leaving a running
 * parent sends the lifecycle calls down the subtree, which also resume or pause its actions and
 * timers. Those calls are overridable and may edit the tree in mid-walk, so the walks go by index,
 * hold a reference to the child being called and, for enter and exit, repeat until
 * childrenVersion_ stays still.
 */
#include "engine/scene/Node.h"

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/runtime/ActionManager.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Touch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
std::uint8_t multiply(std::uint8_t a, std::uint8_t b) {
    // Adding 127 rounds to nearest instead of down, and 255 is neutral: 200 * 255 gives 200 again.
    // 128 * 128 is 16384, plus 127 is 16511, divided by 255 is 64.
    return static_cast<std::uint8_t>((static_cast<unsigned>(a) * b + 127u) / 255u);
}

Color3B multiply(const Color3B& a, const Color3B& b) {
    return {multiply(a.r, b.r), multiply(a.g, b.g), multiply(a.b, b.b)};
}
} // namespace

Node::Node()
    : scheduler_(Director::getInstance()->getScheduler()),
      actionManager_(Director::getInstance()->getActionManager()) {}

Node* Node::create() {
    auto* node = new Node();
    return finishCreate(node, node->init());
}

Node::~Node() {
    // Both managers key their entries by this pointer, and the update callback captures it raw, so
    // the entries have to go before the memory does.
    actionManager_->removeAllActionsFromTarget(this);
    scheduler_->unscheduleAllForTarget(this);
    for (Node* child : children_) {
        // A child that someone else retains outlives this node, so its parent pointer must not be
        // left dangling.
        child->parent_ = nullptr;
        child->release();
    }
}

// ---- transform ----

void Node::setPosition(const Point& position) {
    if (position == position_) return;
    position_ = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Point& anchor) {
    if (anchor == anchorPoint_) return;
    anchorPoint_ = anchor;
    markTransformDirty();
}

Point Node::getAnchorPointInPoints() const {
    return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
}

void Node::ignoreAnchorPointForPosition(bool ignore) {
    if (ignore == ignoreAnchorPointForPosition_) return;
    ignoreAnchorPointForPosition_ = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    // The anchor in points is a fraction of the size, so a new size shifts the matrix even when
    // the position stays the same.
    if (size == contentSize_) return;
    contentSize_ = size;
    markTransformDirty();
}

void Node::setScaleX(float scale) {
    setScale(scale, scaleY_);
}

void Node::setScaleY(float scale) {
    setScale(scaleX_, scale);
}

void Node::setScale(float scale) {
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY) {
    if (scaleX == scaleX_ && scaleY == scaleY_) return;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    markTransformDirty();
}

void Node::setRotation(float degreesClockwise) {
    if (degreesClockwise == rotation_) return;
    rotation_ = degreesClockwise;
    markTransformDirty();
}

const AffineTransform& Node::nodeToParentTransform() const {
    if (!transformDirty_) return transform_;
    Point anchor = getAnchorPointInPoints();
    // Adding the anchor puts the lower-left corner at the position when unscaled and unrotated,
    // while scale and rotation still pivot on the anchor. With size 100x50, anchor 0.5,0.5 and
    // position 10,20 the origin is 60,45; the x translation is 60 - 50 = 10 at scale 1, and 60 -
    // 100 = -40 at scale 2.
    Point origin = ignoreAnchorPointForPosition_ ? position_ + anchor : position_;
    float cs = 1.0f, sn = 0.0f;
    if (rotation_ != 0.0f) {
        // The property counts clockwise but the matrix turns counterclockwise, hence the minus: 90
        // degrees gives cs 0 and sn -1, which sends the point 1,0 to 0,-1.
        float radians = -rotation_ * std::numbers::pi_v<float> / 180.0f;
        cs = std::cos(radians);
        sn = std::sin(radians);
    }
    // Translate by -anchor, scale, rotate, translate to the position, folded into one matrix.
    float a = cs * scaleX_, b = sn * scaleX_, c = -sn * scaleY_, d = cs * scaleY_;
    // The last two entries are chosen so that the anchor point itself maps exactly onto origin.
    transform_ = {
        a, b, c, d, origin.x - (a * anchor.x + c * anchor.y), origin.y - (b * anchor.x + d * anchor.y)};
    transformDirty_ = false;
    return transform_;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Starts from a copy of the local matrix and appends each ancestor's, innermost first. The
    // result is not cached, since a change in an ancestor does not mark its descendants dirty.
    for (const Node* p = parent_; p != nullptr; p = p->parent_)
        t = t.concat(p->nodeToParentTransform());
    return t;
}

Point Node::convertToNodeSpace(const Point& worldPoint) const {
    return worldToNodeTransform().apply(worldPoint);
}

Point Node::convertToWorldSpace(const Point& nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

Point Node::convertToNodeSpaceAR(const Point& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Point Node::convertToWorldSpaceAR(const Point& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Point Node::convertTouchToNodeSpace(const Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().apply(Rect{0.0f, 0.0f, contentSize_.width, contentSize_.height});
}

// ---- appearance ----

std::uint8_t Node::getDisplayedOpacity() const {
    // The recursion climbs only as long as each parent cascades; the first one that does not cuts
    // off everything above it.
    if (parent_ != nullptr && parent_->cascadeOpacity_)
        return multiply(opacity_, parent_->getDisplayedOpacity());
    return opacity_;
}

Color3B Node::getDisplayedColor() const {
    if (parent_ != nullptr && parent_->cascadeColor_) return multiply(color_, parent_->getDisplayedColor());
    return color_;
}

void Node::setDisplayFrame(SpriteFrame*) {}

// ---- tree ----

void Node::addChild(Node* child) {
    // Passes on the z order and tag the child already carries, so values set before adding are
    // kept.
    if (child != nullptr) addChild(child, child->zOrder_, child->tag_);
}

void Node::addChild(Node* child, int zOrder) {
    if (child != nullptr) addChild(child, zOrder, child->tag_);
}

void Node::addChild(Node* child, int zOrder, int tag) {
    if (child == nullptr) return;
    // A child must leave its old parent before it can join another; a refused call neither retains
    // it nor changes its tag.
    if (child->parent_ != nullptr || child == this) {
        ENGINE_LOG("Node::addChild: the child already has a parent");
        return;
    }
    child->retain();
    child->tag_ = tag;
    // Set before the child enters, so that its onEnter can already reach the parent.
    child->parent_ = this;
    insertChild(child, zOrder);
    // A running parent has had its own enter calls, so a late child receives both here. During the
    // parent's onEnter running_ is already true, and the walk there then skips this child.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int zOrder) {
    child->zOrder_ = zOrder;
    // Finds the first child with a greater z order, which places the new one after its equals:
    // adding z 0 to 0, 0, 1 inserts at index 2.
    auto at = std::upper_bound(children_.begin(), children_.end(), zOrder,
                               [](int z, const Node* other) { return z < other->zOrder_; });
    children_.insert(at, child);
    ++childrenVersion_;
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) detachChild(static_cast<std::size_t>(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::detachChild(std::size_t index, bool cleanup) {
    Node* child = children_[index];
    // The exit calls and cleanup run while the child is still in the list and still has its
    // parent, so handlers can use both.
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // The exit handlers may have changed the children already.
    auto it = std::find(children_.begin(), children_.end(), child);
    // When a handler has already removed the child, the parent's reference is gone with it, and a
    // second release would be one too many.
    if (it == children_.end()) return;
    children_.erase(it);
    ++childrenVersion_;
    child->parent_ = nullptr;
    child->release();
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> removed;
    // Emptying the list first means that callbacks see no children, and whatever they add goes
    // into a fresh list this loop does not touch.
    removed.swap(children_);
    ++childrenVersion_;
    for (Node* child : removed) {
        if (child->running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
        child->release();
    }
    // The list's room is kept for the next children, unless a callback above added some meanwhile.
    if (children_.empty()) {
        // Clearing keeps the vector's capacity, which the swap then hands back to children_.
        removed.clear();
        children_.swap(removed);
    }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent's release may destroy this node, so the caller must not touch it afterwards
    // unless it holds a reference.
    if (parent_ != nullptr) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int zOrder) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // The child is moved without release, exit or enter. Even with an unchanged z order it ends up
    // behind its equals.
    children_.erase(it);
    insertChild(child, zOrder);
}

void Node::setZOrder(int zOrder) {
    // The parent's list must stay sorted, so an attached node changes its z order through the
    // parent; a detached one just stores it for a later addChild.
    if (parent_ != nullptr) {
        parent_->reorderChild(this, zOrder);
    } else {
        zOrder_ = zOrder;
    }
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

// ---- lifecycle ----

void Node::onEnter() {
    // Running first, so that children added by a child's onEnter enter at once.
    running_ = true;
    resumeSchedulerAndActions();
    unsigned version;
    do {
        // A removal during the walk shifts later children down: if A in A, B, C removes itself,
        // the index moves on to C and misses B. The changed version forces another pass, and the
        // running_ check keeps C from entering twice.
        version = childrenVersion_;
        // NOLINTNEXTLINE(modernize-loop-convert): a child may add children; an index survives that
        for (std::size_t i = 0; i < children_.size(); ++i) {
            Node* child = children_[i];
            if (child->running_) continue;
            // Keeps the child alive until its onEnter returns, even if that call removes it from
            // the tree.
            RefPtr<Node> keep(child);
            child->onEnter();
        }
    } while (version != childrenVersion_);
}

void Node::onEnterTransitionDidFinish() {
    // NOLINTNEXTLINE(modernize-loop-convert): a child may add children; an index survives that
    for (std::size_t i = 0; i < children_.size(); ++i) {
        RefPtr<Node> keep(children_[i]);
        keep->onEnterTransitionDidFinish();
    }
}

void Node::onExitTransitionDidStart() {
    // NOLINTNEXTLINE(modernize-loop-convert): a child may add children; an index survives that
    for (std::size_t i = 0; i < children_.size(); ++i) {
        RefPtr<Node> keep(children_[i]);
        keep->onExitTransitionDidStart();
    }
}

void Node::onExit() {
    pauseSchedulerAndActions();
    // Cleared before the children exit, so a child added by one of their handlers is not entered
    // into a tree that is leaving.
    running_ = false;
    unsigned version;
    do {
        version = childrenVersion_;
        // NOLINTNEXTLINE(modernize-loop-convert): a child may add children; an index survives that
        for (std::size_t i = 0; i < children_.size(); ++i) {
            Node* child = children_[i];
            // Skips children that have already exited, so a repeated pass calls onExit only on
            // those still running.
            if (!child->running_) continue;
            RefPtr<Node> keep(child);
            child->onExit();
        }
    } while (version != childrenVersion_);
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    // NOLINTNEXTLINE(modernize-loop-convert): a child may add children; an index survives that
    for (std::size_t i = 0; i < children_.size(); ++i) {
        RefPtr<Node> keep(children_[i]);
        keep->cleanup();
    }
}

// ---- drawing ----

void Node::visit(Renderer& renderer, const AffineTransform& parentToFrame, const Color4B& inherited) {
    if (!visible_) return;
    AffineTransform transform = nodeToParentTransform().concat(parentToFrame);
    // The parent's share arrives as an argument, which spares each node the climb through its
    // ancestors that getDisplayedColor and getDisplayedOpacity make.
    Color4B displayed(multiply(color_, Color3B{inherited.r, inherited.g, inherited.b}),
                      multiply(opacity_, inherited.a));
    // White and 255 are the neutral factors of multiply, so children of a node that does not
    // cascade keep their own values.
    Color4B passed(cascadeColor_ ? Color3B{displayed.r, displayed.g, displayed.b} : Color3B::white(),
                   cascadeOpacity_ ? displayed.a : std::uint8_t{255});
    std::size_t i = 0;
    // Relies on the z sorting: the loop stops at the first child with z 0 or more, and the second
    // loop carries on from the same index after the node's own drawing.
    for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i)
        children_[i]->visit(renderer, transform, passed);
    draw(renderer, transform, displayed);
    for (; i < children_.size(); ++i)
        children_[i]->visit(renderer, transform, passed);
}

void Node::draw(Renderer&, const AffineTransform&, const Color4B&) {}

// ---- actions ----

Action* Node::runAction(Action* action) {
    // An action given to a node that is not running is added paused; onEnter resumes it.
    actionManager_->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    actionManager_->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    actionManager_->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    actionManager_->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return actionManager_->getActionByTag(tag, this);
}

unsigned Node::getNumberOfRunningActions() const {
    return actionManager_->getNumberOfRunningActionsInTarget(this);
}

// ---- scheduling ----

void Node::scheduleUpdateWithPriority(int priority) {
    scheduler_->scheduleUpdate(
        this, priority, [this](float dt) { update(dt); }, !running_);
}

void Node::unscheduleUpdate() {
    scheduler_->unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(std::string_view key, Scheduler::Callback callback, float interval, unsigned repeat,
                    float delay) {
    scheduler_->schedule(this, key, std::move(callback), interval, repeat, delay, !running_);
}

void Node::unschedule(std::string_view key) {
    scheduler_->unschedule(this, key);
}

bool Node::isScheduled(std::string_view key) const {
    return scheduler_->isScheduled(this, key);
}

void Node::unscheduleAllSelectors() {
    scheduler_->unscheduleAllForTarget(this);
}

void Node::pauseSchedulerAndActions() {
    scheduler_->pauseTarget(this);
    actionManager_->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    scheduler_->resumeTarget(this);
    actionManager_->resumeTarget(this);
}

} // namespace engine

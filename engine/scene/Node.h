#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/base/Color3B.h"
#include "engine/base/Color4B.h"
#include "engine/base/Point.h"
#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/runtime/Scheduler.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace engine {

class Action;
class ActionManager;
class Renderer;
class SpriteFrame;
class Touch;

// The base of everything in a scene: a transform (position, anchor point, content size, scale,
// rotation), visibility, opacity and colour, children in z order, and the node's own actions and
// scheduled callbacks.
//
// Units: design points, degrees clockwise, opacity 0..255. The anchor point is a fraction of the
// content size; position places the anchor point in the parent's space (or the lower-left corner when
// the anchor is ignored for position, as scenes and layers do).
//
// Ownership: a parent retains its children. create() returns an autoreleased node.
//
// Running: a node is running while it is part of the Director's running scene. onEnter/onExit follow
// the tree as subtrees join and leave it; actions and callbacks of a node that is not running are
// paused. cleanup() stops them for good; removal with cleanup does it for the whole subtree.
class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    ~Node() override;

    // The tail of every create(): autoreleases a node whose init succeeded and destroys one whose init
    // failed (returning null), e.g. `auto* layer = new MyLayer(); return finishCreate(layer, layer->init());`
    template <typename T> static T* finishCreate(T* node, bool initialised) {
        if (!initialised) {
            node->release();
            return nullptr;
        }
        node->autorelease();
        return node;
    }

    // ---- transform ----
    const Point& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPosition(const Point& position);
    void setPosition(float x, float y) { setPosition(Point{x, y}); }
    void setPositionX(float x) { setPosition(Point{x, position_.y}); }
    void setPositionY(float y) { setPosition(Point{position_.x, y}); }

    const Point& getAnchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(const Point& anchor);
    Point getAnchorPointInPoints() const;
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }
    void ignoreAnchorPointForPosition(bool ignore);

    const Size& getContentSize() const { return contentSize_; }
    virtual void setContentSize(const Size& size);

    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // The x scale; meaningful as "the scale" when both are equal.
    float getScale() const { return scaleX_; }
    void setScaleX(float scale);
    void setScaleY(float scale);
    void setScale(float scale);
    void setScale(float scaleX, float scaleY);

    float getRotation() const { return rotation_; }
    void setRotation(float degreesClockwise);

    // Node space to the parent's space.
    const AffineTransform& nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const { return nodeToParentTransform().invert(); }
    // Through every ancestor, to the space of the root of the tree (the scene: design points).
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().invert(); }
    Point convertToNodeSpace(const Point& worldPoint) const;
    Point convertToWorldSpace(const Point& nodePoint) const;
    // The same, with node-space points measured from the anchor point.
    Point convertToNodeSpaceAR(const Point& worldPoint) const;
    Point convertToWorldSpaceAR(const Point& nodePoint) const;
    Point convertTouchToNodeSpace(const Touch* touch) const;
    // The content rectangle in the parent's space (the bounding box of its transformed corners).
    Rect boundingBox() const;

    // ---- appearance ----
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool visible) { visible_ = visible; }

    std::uint8_t getOpacity() const { return opacity_; }
    virtual void setOpacity(std::uint8_t opacity) { opacity_ = opacity; }
    const Color3B& getColor() const { return color_; }
    virtual void setColor(const Color3B& color) { color_ = color; }
    // When on, this node's displayed opacity / colour multiplies into its children's.
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeOpacityEnabled(bool enabled) { cascadeOpacity_ = enabled; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    void setCascadeColorEnabled(bool enabled) { cascadeColor_ = enabled; }
    // What is drawn: the node's own value times what the cascading ancestors pass down.
    std::uint8_t getDisplayedOpacity() const;
    Color3B getDisplayedColor() const;

    // Frame animation hooks: nodes that show sprite frames override both (Animate uses them).
    virtual void setDisplayFrame(SpriteFrame* frame);
    virtual SpriteFrame* displayFrame() const { return nullptr; }

    // ---- tree ----
    // Children are kept sorted by z order; equal z orders stay in the order they were added (a child
    // whose z order changes goes after the others of its new z order).
    void addChild(Node* child);
    void addChild(Node* child, int zOrder);
    void addChild(Node* child, int zOrder, int tag);
    void removeChild(Node* child, bool cleanup = true);
    // The first child with the tag; nothing when none has it.
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void reorderChild(Node* child, int zOrder);

    Node* getChildByTag(int tag) const;
    const std::vector<Node*>& getChildren() const { return children_; }
    // Room for this many children, so that adding them up to there allocates nothing.
    void reserveChildren(std::size_t count) { children_.reserve(count); }
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }

    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    int getZOrder() const { return zOrder_; }
    void setZOrder(int zOrder);

    // ---- lifecycle ----
    virtual bool init() { return true; }
    // The subtree joins the running scene; overrides call the base first.
    virtual void onEnter();
    // After the scene change that brought the node in has completed.
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    // The subtree leaves the running scene; overrides call the base last.
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops this subtree's actions and scheduled callbacks.
    virtual void cleanup();

    // ---- drawing ----
    // Draws the subtree: children with negative z, then the node itself, then the rest. Invisible
    // subtrees are skipped. parentToFrame maps the parent's space to frame pixels; inherited is what the
    // parent passes down of its displayed colour and opacity (white and 255 when it does not cascade).
    virtual void visit(Renderer& renderer, const AffineTransform& parentToFrame, const Color4B& inherited);
    // Draws only this node. transform maps node space to frame pixels; displayed is the colour and
    // opacity to draw with.
    virtual void draw(Renderer& renderer, const AffineTransform& transform, const Color4B& displayed);

    // ---- actions ----
    // Returns the action. Actions run on a node that is not running wait until it enters.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    unsigned getNumberOfRunningActions() const;

    // ---- scheduling (see Scheduler for the timing rules) ----
    // update(dt) every frame, priority 0 unless given.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);

    template <typename T>
    void schedule(void (T::*selector)(float), float interval = 0.0f,
                  unsigned repeat = Scheduler::kRepeatForever, float delay = 0.0f) {
        scheduler_->schedule(static_cast<T*>(this), selector, interval, repeat, delay, !running_);
    }
    template <typename T> void scheduleOnce(void (T::*selector)(float), float delay) {
        schedule(selector, 0.0f, 0, delay);
    }
    template <typename T> void unschedule(void (T::*selector)(float)) {
        unschedule(Scheduler::selectorKey(selector));
    }
    template <typename T> bool isScheduled(void (T::*selector)(float)) const {
        return isScheduled(Scheduler::selectorKey(selector));
    }
    // The same for a callback under a name of the caller's choosing.
    void schedule(std::string_view key, Scheduler::Callback callback, float interval = 0.0f,
                  unsigned repeat = Scheduler::kRepeatForever, float delay = 0.0f);
    void unschedule(std::string_view key);
    bool isScheduled(std::string_view key) const;
    void unscheduleAllSelectors();

    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }

protected:
    Node();

private:
    void insertChild(Node* child, int zOrder);
    void detachChild(std::size_t index, bool cleanup);
    void markTransformDirty() { transformDirty_ = true; }

    Point position_;
    Point anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1.0f, scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    bool ignoreAnchorPointForPosition_ = false;
    mutable AffineTransform transform_;
    mutable bool transformDirty_ = true;

    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;

    Node* parent_ = nullptr;
    std::vector<Node*> children_;  // retained
    unsigned childrenVersion_ = 0; // bumped on every add or remove, so walks can notice changes
    int tag_ = kInvalidTag;
    int zOrder_ = 0;
    bool running_ = false;

    RefPtr<Scheduler> scheduler_;
    RefPtr<ActionManager> actionManager_;
};

} // namespace engine

#include "engine/runtime/Director.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/ReplyPump.h"
#include "engine/render/DecodeQueue.h"
#include "engine/render/PrefetchRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/ActionManager.h"
#include "engine/runtime/FrameThread.h"
#include "engine/runtime/KeypadDispatcher.h"
#include "engine/runtime/Scheduler.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace engine {

namespace {
Director*& instanceSlot() {
    static Director* instance = nullptr;
    return instance;
}
} // namespace

Director* Director::getInstance() {
    Director*& instance = instanceSlot();
    if (instance == nullptr) instance = new Director();
    return instance;
}

void Director::destroyInstance() {
    Director*& instance = instanceSlot();
    if (instance == nullptr) return;
    // The scenes and the pool go while the instance is still in its slot, so that nodes calling
    // getInstance() on their way out reach this director instead of making a new one.
    instance->tearDownScenes();
    AutoreleasePool::defaultPool().clear();
    delete instance;
    instance = nullptr;
}

Director::Director()
    : scheduler_(new Scheduler()), actionManager_(new ActionManager()),
      touchDispatcher_(std::make_unique<TouchDispatcher>()),
      keypadDispatcher_(std::make_unique<KeypadDispatcher>()) {
    // The holders took their own references.
    scheduler_->release();
    actionManager_->release();
    ActionManager* actions = actionManager_.get();
    scheduler_->scheduleUpdate(actions, Scheduler::kPrioritySystem,
                               [actions](float dt) { actions->update(dt); });
}

Director::~Director() {
    // Gone, it no longer says that nothing is drawn.
    TextureCache::getInstance().setDecodingAhead(true);
    scheduler_->unscheduleAll();
    actionManager_->removeAllActions();
}

void Director::tearDownScenes() {
    if (runningScene_) {
        runningScene_->onExitTransitionDidStart();
        runningScene_->onExit();
        runningScene_->cleanup();
    }
    runningScene_.reset();
    nextScene_.reset();
    scenes_.clear();
}

void Director::runWithScene(Scene* scene) {
    if (scene == nullptr) return;
    // The stack is tested too, because runningScene_ stays null until the step that enters the
    // first scene.
    if (runningScene_ || !scenes_.empty()) {
        ENGINE_LOG("Director::runWithScene: a scene is already running");
        return;
    }
    pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (scene == nullptr) return;
    if (scenes_.empty()) {
        pushScene(scene);
        return;
    }
    // Only the top entry changes; scenes pushed below it stay for a later popScene().
    scenes_.back() = scene;
    nextScene_ = scene;
    cleanupOutgoing_ = true;
}

void Director::pushScene(Scene* scene) {
    if (scene == nullptr) return;
    scenes_.emplace_back(scene);
    nextScene_ = scene;
    cleanupOutgoing_ = false;
}

void Director::popScene() {
    if (scenes_.empty()) return;
    scenes_.pop_back();
    if (scenes_.empty()) {
        // Only sets a flag: the scene in runningScene_ is torn down at the start of the next
        // step().
        end();
        return;
    }
    nextScene_ = scenes_.back();
    cleanupOutgoing_ = true;
}

void Director::setNextScene() {
    // Held here: the stack may already have dropped the outgoing scene.
    RefPtr<Scene> outgoing = runningScene_;
    if (outgoing) {
        outgoing->onExitTransitionDidStart();
        outgoing->onExit();
        if (cleanupOutgoing_) outgoing->cleanup();
    }
    runningScene_ = nextScene_;
    // Emptied before onEnter(), so that a change the new scene asks for while entering is kept for
    // the next step.
    nextScene_.reset();
    if (runningScene_) {
        runningScene_->onEnter();
        runningScene_->onEnterTransitionDidFinish();
    }
}

void Director::step(float dt) {
    const auto frameStart = std::chrono::steady_clock::now();
    FrameThread::runPending();
    if (endPending_) {
        endPending_ = false;
        ended_ = true;
        tearDownScenes();
        AutoreleasePool::defaultPool().clear();
        return;
    }
    if (!animating_) return;
    ++totalFrames_;
    if (!paused_) {
        scheduler_->update(dt);
        ReplyPump::pump();
    }
    if (nextScene_) setNextScene();
    if (renderer_ != nullptr) {
        drawScene(*renderer_);
        // Pictures decoded ahead go to the renderer in the time a frame leaves (a large one's copy may
        // cost 6 ms), not on top of a frame that took most of its budget already; but not put off for
        // longer than that many frames either, or a slow machine would never get them ahead.
        if (std::chrono::steady_clock::now() - frameStart < kPrepareBudget ||
            ++preparesPutOff_ >= kMostPreparesPutOff) {
            preparesPutOff_ = 0;
            TextureCache::getInstance().prepareDecoded(*renderer_);
        }
    }
    AutoreleasePool::defaultPool().clear();
}

void Director::setRenderer(Renderer* renderer) {
    renderer_ = renderer;
    TextureCache::getInstance().setDecodingAhead(renderer != nullptr);
}

void Director::drawScene(Renderer& renderer) {
    // Pictures this frame shows for the first time decode side by side on the workers while the frame
    // draws the ones before them.
    if (runningScene_ && DecodeQueue::getInstance().queuedCount() > 0) {
        PrefetchRenderer prefetcher;
        prefetcher.beginFrame();
        runningScene_->visit(prefetcher, getDesignToFrameTransform(), Color4B{});
        prefetcher.endFrame();
    }
    renderer.beginFrame();
    // Nothing reaches the letterbox bars: what lies outside the design area stays undrawn.
    if (hasDesignSize_) renderer.pushClip(getDesignToFrameTransform().apply(Rect{Point{}, designSize_}));
    if (runningScene_) runningScene_->visit(renderer, getDesignToFrameTransform(), Color4B{});
    if (hasDesignSize_) renderer.popClip();
    renderer.endFrame();
}

void Director::setDesignResolutionSize(const Size& points, ResolutionPolicy) {
    if (points.width <= 0.0f || points.height <= 0.0f) {
        ENGINE_LOG("Director: design resolution %gx%g ignored", static_cast<double>(points.width),
                   static_cast<double>(points.height));
        return;
    }
    designSize_ = points;
    hasDesignSize_ = true;
}

Size Director::getWinSize() const {
    return hasDesignSize_ ? designSize_ : frameSize_;
}

float Director::getDesignScale() const {
    Size design = getWinSize();
    // An empty size has no ratio; 1 avoids dividing by zero.
    if (design.width <= 0.0f || design.height <= 0.0f) return 1.0f;
    // A 640 x 960 design in a 1080 x 1920 frame has ratios 1.6875 and 2; the smaller one fits both
    // ways.
    return std::min(frameSize_.width / design.width, frameSize_.height / design.height);
}

AffineTransform Director::getDesignToFrameTransform() const {
    Size design = getWinSize();
    float s = getDesignScale();
    float left = (frameSize_.width - design.width * s) * 0.5f;
    // In that example the design is 1620 pixels high, which leaves bars of 150. Design y 0 lands
    // on frame y 1770 and design y 960 on 150.
    float bottom = (frameSize_.height - design.height * s) * 0.5f;
    // y flips: design y up from the bottom of the letterboxed area, frame y down from the top.
    return {s, 0.0f, 0.0f, -s, left, frameSize_.height - bottom};
}

Point Director::convertFrameToDesign(const Point& framePixel) const {
    // With the same numbers, frame pixel (540, 960) comes back as design point (320, 480), centre
    // to centre.
    return getDesignToFrameTransform().invert().apply(framePixel);
}

} // namespace engine

#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/base/Point.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"

#include <chrono>
#include <memory>
#include <vector>

namespace engine {

class ActionManager;
class KeypadDispatcher;
class Renderer;
class Scene;
class Scheduler;
class TouchDispatcher;

// How the design space maps onto the frame. ShowAll: one uniform scale, the smaller of frame width /
// design width and frame height / design height, centred, so the whole design area shows (letterboxed).
enum class ResolutionPolicy { ShowAll };

// Runs the scenes: the scene stack, the frame step, the design resolution, and the engine services every
// node uses (scheduler, action manager, touch and key dispatchers). One per process, made on first use.
//
// A frame, step(dt): the tasks other threads posted (FrameThread), the scheduler (actions first, then updates
// and interval callbacks), then at most one HTTP reply handed to its handler (ReplyPump), then a pending
// scene change, then drawing to the attached renderer (if any) and handing it one picture decoded in the
// background (TextureCache::prepareDecoded) when the frame has time left (see kPrepareBudget), then the
// default autorelease pool is drained. Scene changes asked for during a frame take effect at the end of that
// frame's logic, so the new scene is drawn in the same frame.
class Director {
public:
    static Director* getInstance();
    // Tears the director down at once: the running scene exits and is cleaned up, every scene is
    // released, the default autorelease pool is drained. The next getInstance() makes a fresh one.
    static void destroyInstance();

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    TouchDispatcher* getTouchDispatcher() const { return touchDispatcher_.get(); }
    KeypadDispatcher* getKeypadDispatcher() const { return keypadDispatcher_.get(); }

    // ---- scenes ----
    // The first scene; ignored (with a log line) when one already runs.
    void runWithScene(Scene* scene);
    // The running scene is replaced and cleaned up.
    void replaceScene(Scene* scene);
    // The running scene stays on the stack, paused, and returns on popScene.
    void pushScene(Scene* scene);
    // The top scene is removed and cleaned up; popping the last one ends the director.
    void popScene();
    Scene* getRunningScene() const { return runningScene_.get(); }
    std::size_t getSceneCount() const { return scenes_.size(); }
    // Ends the run: at the next step the running scene exits and every scene is released.
    void end() { endPending_ = true; }
    bool hasEnded() const { return ended_; }

    // ---- frames ----
    void step(float dt);
    // Draws the running scene now (a screenshot of the current state).
    void drawScene(Renderer& renderer);
    // The renderer step() draws to; null draws nothing (headless runs that need no pictures), and then
    // no picture is decoded ahead of its use either.
    void setRenderer(Renderer* renderer);
    Renderer* getRenderer() const { return renderer_; }
    // Paused: no scheduler or actions, drawing goes on.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    // Stopped (the app is in the background): step() does nothing at all.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Seconds per frame the host's loop aims for.
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    unsigned getTotalFrames() const { return totalFrames_; }
    // A frame that took this long before its pictures decoded ahead were handed to the renderer hands
    // none over, unless the last kMostPreparesPutOff - 1 frames did not either: what is left of a 60 Hz
    // frame then is less than a large picture's copy may take.
    static constexpr std::chrono::microseconds kPrepareBudget{10000};
    static constexpr int kMostPreparesPutOff = 30;

    // ---- resolution ----
    // Frame size in pixels; 1080 x 1920 until the host sets it. The design size follows the frame size
    // until a design resolution is set.
    void setFrameSize(const Size& pixels) { frameSize_ = pixels; }
    const Size& getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(const Size& points, ResolutionPolicy policy);
    // The design size: what layout code measures in.
    Size getWinSize() const;
    // The part of the design space that shows; all of it under ShowAll.
    Size getVisibleSize() const { return getWinSize(); }
    Point getVisibleOrigin() const { return {}; }
    // Frame pixels per design point.
    float getDesignScale() const;
    // Design points (origin lower left) to frame pixels (origin upper left, y down, letterbox offset).
    AffineTransform getDesignToFrameTransform() const;
    // A frame pixel position (mouse) in design points.
    Point convertFrameToDesign(const Point& framePixel) const;

private:
    Director();
    ~Director();

    void setNextScene();
    void tearDownScenes();

    RefPtr<Scheduler> scheduler_;
    RefPtr<ActionManager> actionManager_;
    std::unique_ptr<TouchDispatcher> touchDispatcher_;
    std::unique_ptr<KeypadDispatcher> keypadDispatcher_;

    std::vector<RefPtr<Scene>> scenes_;
    RefPtr<Scene> runningScene_;
    RefPtr<Scene> nextScene_;
    bool cleanupOutgoing_ = false;
    bool endPending_ = false;
    bool ended_ = false;

    Renderer* renderer_ = nullptr;
    bool paused_ = false;
    bool animating_ = true;
    double animationInterval_ = 1.0 / 60.0;
    unsigned totalFrames_ = 0;
    int preparesPutOff_ = 0;

    Size frameSize_{1080.0f, 1920.0f};
    Size designSize_;
    bool hasDesignSize_ = false;
};

} // namespace engine

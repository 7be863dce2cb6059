/*
 * Drives the Director frame by frame with step() and checks what happens in what order within a
 * frame. Scene changes are requested first and take effect in a later step, which is why nearly
 * every request here is followed by one. Other tests cover drawing, handing over decoded pictures,
 * draining the pool, replies, pausing and the mapping from design to frame coordinates. The
 * Director is a singleton, so the fixture makes a new one for each test.
 */
#include "engine/runtime/Director.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/ReplyPump.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

class DirectorTest : public ::testing::Test {
protected:
    // Destroys first, because an earlier test may have left an instance with its scenes and
    // settings.
    void SetUp() override {
        Director::destroyInstance();
        director = Director::getInstance();
    }
    void TearDown() override { Director::destroyInstance(); }

    Director* director = nullptr;
};

// Writes its life-cycle calls to a shared log. Entering is logged after the base class has done
// its part, leaving and cleanup before it.
class LoggingScene : public Scene {
public:
    static LoggingScene* create(std::string name, std::vector<std::string>* log) {
        auto* scene = new LoggingScene(std::move(name), log);
        return finishCreate(scene, scene->init());
    }
    void onEnter() override {
        Scene::onEnter();
        log_->push_back("enter " + name_);
    }
    void onExit() override {
        log_->push_back("exit " + name_);
        Scene::onExit();
    }
    void cleanup() override {
        log_->push_back("cleanup " + name_);
        Scene::cleanup();
    }

private:
    LoggingScene(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    std::string name_;
    // Not owned. The vector must outlive the scene's last exit and cleanup. The fixture destroys
    // the Director after a test's locals are gone, so the test has to pop its scenes itself.
    std::vector<std::string>* log_;
};

TEST_F(DirectorTest, SceneStackRunReplacePushPop) {
    std::vector<std::string> log;
    auto* a = LoggingScene::create("a", &log);
    director->runWithScene(a);
    EXPECT_EQ(director->getRunningScene(), nullptr); // takes effect in the first frame
    director->step(0.0f);
    EXPECT_EQ(director->getRunningScene(), a);

    auto* b = LoggingScene::create("b", &log);
    // Pushing makes "a" exit without cleanup, since it stays on the stack to be entered again.
    director->pushScene(b);
    director->step(0.0f);
    auto* c = LoggingScene::create("c", &log);
    // Replaces the top scene alone: "b" exits and is cleaned up, while "a" remains below, so the
    // count is still 2.
    director->replaceScene(c);
    director->step(0.0f);
    EXPECT_EQ(director->getSceneCount(), 2u);
    director->popScene();
    director->step(0.0f);
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_TRUE(a->isRunning());
    // Popping the last scene ends the Director.
    director->popScene();
    director->step(0.0f);
    EXPECT_TRUE(director->hasEnded());
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "exit a", "enter b", "exit b", "cleanup b", "enter c",
                                             "exit c", "cleanup c", "enter a", "exit a", "cleanup a"}));
}

TEST_F(DirectorTest, SceneChangedDuringAFrameIsDrawnInThatFrame) {
    // A zero delay then a call that replaces the scene: the first scene is drawn for exactly one frame.
    Scene* first = Scene::create();
    first->addChild(LayerColor::create(Color4B{255, 255, 255, 255}));
    Scene* second = Scene::create();
    first->runAction(Sequence::create(DelayTime::create(0.0f),
                                      CallFunc::create([this, second] { director->replaceScene(second); })));
    // The first step drains the pool, but replaceScene is not called until the second. Without
    // this reference the callback would hold a pointer to a freed scene.
    second->retain();
    NullRenderer renderer;
    director->setRenderer(&renderer);
    director->runWithScene(first);
    // The scene starts running at the end of this frame, so its action is not stepped yet and its
    // one layer is drawn.
    director->step(1.0f / 60);
    EXPECT_EQ(director->getRunningScene(), first);
    EXPECT_EQ(renderer.getDrawCallCount(), 1u);
    director->step(1.0f / 60);
    EXPECT_EQ(director->getRunningScene(), second);
    // The second scene is empty: no draw calls shows that it, and not the first, was drawn in the
    // frame of the change.
    EXPECT_EQ(renderer.getDrawCallCount(), 0u);
    second->release();
}

// Pictures decoded ahead are handed over in frames with time left: a frame that took half its budget
// hands none over, until the frames putting it off reach their most.
TEST_F(DirectorTest, PicturesDecodedAheadWaitForAFrameWithTimeLeft) {
    class TimedRenderer : public NullRenderer {
    public:
        void endFrame() override {
            NullRenderer::endFrame();
            // Sleeping inside endFrame makes the delay part of the frame's time, and two
            // milliseconds beyond the budget leave no doubt that it is used up.
            if (slow) std::this_thread::sleep_for(Director::kPrepareBudget + std::chrono::milliseconds(2));
        }
        // Asked first whenever decoded pictures are handed over.
        bool continuePreparing() override {
            ++handOvers;
            return true;
        }
        bool slow = false;
        int handOvers = 0;
    };
    TimedRenderer renderer;
    director->setRenderer(&renderer);
    director->runWithScene(Scene::create());
    director->step(1.0f / 60);
    EXPECT_EQ(renderer.handOvers, 1) << "a quick frame";

    renderer.slow = true;
    // Runs one frame fewer than the limit. Were the limit 4, frames 1 to 3 would be put off and
    // the step after the loop would be the one that hands over.
    for (int frame = 1; frame < Director::kMostPreparesPutOff; ++frame)
        director->step(1.0f / 60);
    EXPECT_EQ(renderer.handOvers, 1) << "slow frames put it off";
    director->step(1.0f / 60);
    EXPECT_EQ(renderer.handOvers, 2) << "but not for longer than their most";
    director->step(1.0f / 60);
    EXPECT_EQ(renderer.handOvers, 2) << "and the count starts again";
}

TEST_F(DirectorTest, StepDrainsTheDefaultPool) {
    Scene* scene = Scene::create();
    // Leaves one reference once the pool has dropped its own, so the scene can still be examined
    // after the step.
    scene->retain();
    EXPECT_TRUE(AutoreleasePool::defaultPool().contains(scene));
    director->step(0.0f);
    EXPECT_FALSE(AutoreleasePool::defaultPool().contains(scene));
    EXPECT_EQ(scene->getReferenceCount(), 1u);
    scene->release();
}

TEST_F(DirectorTest, StoppedAnimationStepsNothing) {
    Scene* scene = Scene::create();
    int calls = 0;
    scene->schedule("t", [&calls](float) { ++calls; });
    director->runWithScene(scene);
    // Brings the scene in at the end of the frame, after the scheduler has run, so the callback
    // has not been called yet.
    director->step(0.0f);
    director->stopAnimation();
    director->step(1.0f);
    EXPECT_EQ(calls, 0);
    director->startAnimation();
    // The step made while stopped is not made up for: one call, not two.
    director->step(1.0f);
    EXPECT_EQ(calls, 1);
    director->pause();
    director->step(1.0f);
    EXPECT_EQ(calls, 1);
}

// The frame loop knows replies only through the pump: one hand-over a running frame, after the scheduler,
// none while paused or stopped.
std::vector<std::string>* pumpLog = nullptr;

TEST_F(DirectorTest, AFrameHandsOverOneReplyAfterTheSchedulerAndNoneWhilePaused) {
    std::vector<std::string> log;
    pumpLog = &log;
    // The callback captures nothing and reaches the log through pumpLog, which therefore has to be
    // set before the first step.
    ReplyPump::install([] {
        pumpLog->emplace_back("reply");
        return true;
    });
    Scene* scene = Scene::create();
    scene->schedule("t", [&log](float) { log.emplace_back("update"); });
    director->runWithScene(scene);
    director->step(0.0f);
    director->step(1.0f);
    director->pause();
    director->step(1.0f);
    director->resume();
    director->stopAnimation();
    director->step(1.0f);
    // Removed before the log goes out of scope, so later frames cannot write to it.
    ReplyPump::install(nullptr);
    pumpLog = nullptr;
    // The first step gives the lone "reply", the second "update" and then "reply". The paused and
    // the stopped step add nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"reply", "update", "reply"}))
        << "the scene runs from the first frame's end";
    EXPECT_FALSE(ReplyPump::pump()) << "nothing installed";
}

struct ResolutionCase {
    Size frame;
    float scale;
    Point designOriginInFrame; // where design (0, 0) lands, frame pixels from the upper left
};

TEST_F(DirectorTest, ShowAllUsesTheSmallerScaleAndLetterboxes) {
    const ResolutionCase cases[] = {
        {{1080, 1920}, 1.0f, {0, 1920}},          {{540, 960}, 0.5f, {0, 960}},
        {{1080, 1080}, 0.5625f, {236.25f, 1080}}, // pillarbox: 607.5 wide, centred
        {{1080, 2400}, 1.0f, {0, 2160}},          // letterbox: 240 above and below
        {{1920, 1080}, 0.5625f, {656.25f, 1080}},
    };
    // For a 1080 x 1080 frame the scale is the smaller of 1080/1080 and 1080/1920, so 0.5625. The
    // picture is 607.5 wide and starts at (1080 - 607.5) / 2 = 236.25. For 1080 x 2400 the scale
    // is 1 and 480 rows are left over, 240 at each end, which puts the design's bottom edge at
    // 2400 - 240 = 2160.
    for (const ResolutionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        director->setFrameSize(c.frame);
        director->setDesignResolutionSize({1080, 1920}, ResolutionPolicy::ShowAll);
        // The bars belong to the frame alone: window and visible size stay the design size and the
        // visible origin stays at zero.
        EXPECT_EQ(director->getWinSize(), Size(1080, 1920));
        EXPECT_EQ(director->getVisibleSize(), Size(1080, 1920));
        EXPECT_EQ(director->getVisibleOrigin(), Point(0, 0));
        EXPECT_FLOAT_EQ(director->getDesignScale(), c.scale);
        AffineTransform t = director->getDesignToFrameTransform();
        EXPECT_TRUE(t.apply(Point{0, 0}).fuzzyEquals(c.designOriginInFrame, 1e-3f));
        Point top = t.apply(Point{1080, 1920});
        EXPECT_NEAR(top.x - c.designOriginInFrame.x, 1080 * c.scale, 1e-3);
        // Subtracted the other way round from x, because design y grows upwards and frame y
        // downwards.
        EXPECT_NEAR(c.designOriginInFrame.y - top.y, 1920 * c.scale, 1e-3);
        // Converting back must undo the transform. The tolerance is in design units, where a frame
        // error grows by 1 / scale.
        EXPECT_TRUE(director->convertFrameToDesign(top).fuzzyEquals({1080, 1920}, 1e-2f));
    }
}

} // namespace

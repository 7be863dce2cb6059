/*
 * Drives a scroll view through the touch dispatcher and checks its offset, its limits and the clip
 * around its content. The fixture shows the top of a 3000-high list in a 1000-high view. With y
 * pointing up, that is offset -2000, and 0 is the bottom of the list. A touch travels from
 * dispatcher to view to offset, and frames then play the bounce after release.
 */
#include "engine/scene/ScrollView.h"

#include "../EngineTest.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/LayerColor.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace engine {
namespace {

struct CountingDelegate : ScrollViewDelegate {
    int scrolls = 0;
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
};

class ScrollViewTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        // Comes first because it sets up the scene and director used below and in drag().
        EngineTest::SetUp();
        view = ScrollView::create({1080, 1000});
        view->setContentSize({1080, 3000});
        view->setContentOffset({0, 1000 - 3000}); // top of the list
        view->setTouchPriority(-128);
        // Set after the initial offset, so the count covers later scrolling only.
        view->setDelegate(&delegate);
        scene->addChild(view);
    }
    // Moves touch 1 in equal steps and leaves it down; the caller ends it. The last step lands
    // exactly on toY.
    void drag(float fromY, float toY, int steps) {
        TouchDispatcher* touches = director->getTouchDispatcher();
        touches->touchBegan(1, {500, fromY});
        for (int i = 1; i <= steps; ++i)
            touches->touchMoved(1, {500, fromY + (toY - fromY) * i / steps});
    }

    ScrollView* view = nullptr;
    CountingDelegate delegate;
};

// Records the order of clips and quads.
struct ClipRecorder : Renderer {
    std::vector<std::string> events;
    std::vector<Rect> clips;
    void beginFrame() override {}
    void drawQuad(Texture*, const Vertex (&)[4], BlendMode) override { events.emplace_back("quad"); }
    void endFrame() override {}
    unsigned getDrawCallCount() const override { return 0; }
    void pushClip(const Rect& r) override {
        events.emplace_back("push");
        clips.push_back(r);
    }
    void popClip() override { events.emplace_back("pop"); }
};

TEST_F(ScrollViewTest, ContentIsDrawnInsideTheViewClip) {
    view->setPosition(100, 200);
    // Three times as high as the view, so the clip has something to cut off.
    view->getContainer()->addChild(LayerColor::create({255, 0, 0, 255}, 1080, 3000));
    ClipRecorder recorder;
    // Half-size frame, y down: the view's rectangle lands at x 50..590, y 960-100-500..960-100.
    const AffineTransform designToFrame{0.5f, 0, 0, -0.5f, 0, 960};
    view->visit(recorder, designToFrame, {255, 255, 255, 255});
    ASSERT_EQ(recorder.events, (std::vector<std::string>{"push", "quad", "pop"}));
    // The view spans y 200 to 1200. Halved and flipped, 200 becomes 860 and 1200 becomes 360, so
    // the edges swap and the rectangle must be put in order again.
    const Rect clip = recorder.clips[0];
    EXPECT_FLOAT_EQ(clip.getMinX(), 50);
    EXPECT_FLOAT_EQ(clip.getMaxX(), 590);
    EXPECT_FLOAT_EQ(clip.getMinY(), 360);
    EXPECT_FLOAT_EQ(clip.getMaxY(), 860);
    // A hidden view must not push a clip either.
    view->setVisible(false);
    recorder.events.clear();
    view->visit(recorder, designToFrame, {255, 255, 255, 255});
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ScrollViewTest, LimitsFollowViewAndContent) {
    EXPECT_EQ(view->getContentSizeOfContainer(), Size(1080, 3000));
    EXPECT_EQ(view->getViewSize(), Size(1080, 1000));
    // View height less content height: 1000 - 3000 is -2000.
    EXPECT_EQ(view->minOffsetY(), -2000.0f);
    EXPECT_EQ(view->maxOffsetY(), 0.0f);
    // Both limits become 1000 - 400, or 600, which leaves no room to scroll.
    view->setContentSize({1080, 400}); // shorter than the view: the top stays at the top
    EXPECT_EQ(view->minOffsetY(), 600.0f);
    EXPECT_EQ(view->maxOffsetY(), 600.0f);
}

TEST_F(ScrollViewTest, DragThreshold) {
    // Ten units count as a drag in either direction, anything less doesn't.
    const struct {
        float distance;
        bool moves;
    } cases[] = {{9.0f, false}, {-9.5f, false}, {10.0f, true}, {-10.0f, true}};
    for (const auto& c : cases) {
        // Midway between the limits, so resistance at the ends doesn't affect the result.
        view->setContentOffset({0, -1000});
        drag(500, 500 + c.distance, 1);
        EXPECT_EQ(view->isTouchMoved(), c.moves) << c.distance;
        // The move that crosses the threshold doesn't scroll; the next 30 units do, from -1000 to
        // -970.
        director->getTouchDispatcher()->touchMoved(1, {500, 500 + c.distance + 30});
        EXPECT_EQ(view->getContentOffset().y, c.moves ? -970.0f : -1000.0f) << c.distance;
        director->getTouchDispatcher()->touchEnded(1, {500, 500});
    }
}

TEST_F(ScrollViewTest, DraggedPastAnEndBouncesBack) {
    // From the top of the list, pull down 200: the content resists at half speed.
    drag(500, 300, 20);
    const float pulled = view->getContentOffset().y;
    EXPECT_LT(pulled, -2000.0f);
    // The first of the 20 steps is used up by the threshold, leaving 190 units that would count in
    // full without resistance.
    EXPECT_GT(pulled, -2000.0f - 190.0f);
    director->getTouchDispatcher()->touchEnded(1, {500, 300});
    // After six frames the content is on its way back but not there yet; after 30 more it must
    // rest exactly on the limit.
    frames(6);
    EXPECT_GT(view->getContentOffset().y, pulled);
    EXPECT_LT(view->getContentOffset().y, -2000.0f);
    frames(30);
    EXPECT_EQ(view->getContentOffset().y, -2000.0f);
    EXPECT_GT(delegate.scrolls, 0);
}

TEST_F(ScrollViewTest, TouchOutsideTheViewIsNotClaimedAndOthersStillSeeTouchesInside) {
    // A second touch target that shares the scene and the view's priority and counts the touches
    // it is offered.
    struct Card : Layer {
        int began = 0;
        // Returning true claims the touch, so its later moves and end come here as well.
        bool ccTouchBegan(Touch*, Event*) override {
            ++began;
            return true;
        }
        // Cards in a list claim without swallowing.
        void registerWithTouchDispatcher() override {
            Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(),
                                                                               false);
        }
    };
    auto* card = new Card();
    card->init();
    card->autorelease();
    // Set before touch is enabled, because registration reads the priority.
    card->setTouchPriority(-128);
    card->setTouchEnabled(true);
    scene->addChild(card);

    // The view covers y 0 to 1000, so this touch starts outside and must not scroll it, though the
    // card still counts it.
    drag(1500, 1400, 5); // above the view
    EXPECT_EQ(view->getContentOffset().y, -2000.0f);
    director->getTouchDispatcher()->touchEnded(1, {500, 1400});
    // Starts inside: pulling up by 100 raises the offset from the top of the list, and the card
    // counts its second touch.
    drag(500, 600, 5);
    EXPECT_GT(view->getContentOffset().y, -2000.0f);
    director->getTouchDispatcher()->touchEnded(1, {500, 600});
    EXPECT_EQ(card->began, 2); // the view never swallows
}

} // namespace
} // namespace engine

/*
 * Plays a three-picture animation on a node and checks after every frame which picture is showing.
 * FrameNode stands in for a sprite: it stores the frame handed to setDisplayFrame, and shown()
 * turns that pointer back into an index. The fixture makes four pictures, of which the animation
 * uses the first three. The fourth is the node's own, so index 3 means the animation has not
 * touched the node or has put its original frame back.
 */
#include "engine/actions/Animate.h"

#include "engine/actions/Animation.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"
#include "tests/engine/EngineTest.h"

#include <vector>

using namespace engine;

namespace {

// A node that shows frames, the way sprites do.
class FrameNode : public Node {
public:
    static FrameNode* create() {
        auto* node = new FrameNode();
        return finishCreate(node, node->init());
    }
    void setDisplayFrame(SpriteFrame* frame) override {
        frame_ = frame;
        ++changes;
    }
    SpriteFrame* displayFrame() const override { return frame_.get(); }

    int changes = 0;

private:
    // Holds a reference, so the displayed frame stays alive even when no animation uses it any
    // more.
    RefPtr<SpriteFrame> frame_;
};

class AnimateTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Image image;
        ASSERT_TRUE(image.initWithColor(40, 10, Color4B{}));
        Texture* texture = Texture::createWithImage(std::move(image));
        for (int i = 0; i < 4; ++i) {
            // Four 10 x 10 cells side by side on the 40 x 10 texture, at x = 0, 10, 20 and 30.
            pictures.push_back(SpriteFrame::create(texture, Rect(static_cast<float>(10 * i), 0, 10, 10)));
        }
        node = FrameNode::create();
        node->setDisplayFrame(pictures[3]);
        scene->addChild(node);
    }
    // Which of the frames the node shows; -1 for another.
    int shown() const {
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            if (node->displayFrame() == pictures[i]) return static_cast<int>(i);
        }
        return -1;
    }
    Animation* animation(unsigned loops, bool restore) {
        Animation* a =
            Animation::createWithSpriteFrames({pictures[0], pictures[1], pictures[2]}, 0.05f, loops);
        a->setRestoreOriginalFrame(restore);
        return a;
    }

    std::vector<SpriteFrame*> pictures; // autoreleased, kept by the animations and the node
    FrameNode* node = nullptr;
};

TEST_F(AnimateTest, EachFrameShowsForItsDelayAndTheLastStays) {
    auto* animate = Animate::create(animation(1, false));
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.15f);
    node->runAction(animate);
    // 0.05 s per frame is 3 frames at 60 fps.
    const int expected[] = {0, 0, 1, 1, 1, 2, 2, 2, 2, 2};
    // The picture is read after the step, so the third reading, at 0.05 s, already shows picture 1
    // and picture 0 is seen only twice.
    for (int f = 0; f < 10; ++f) {
        frames(1);
        EXPECT_EQ(shown(), expected[f]) << "frame " << f + 1;
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, RestoresTheOriginalFrameWhenItEnds) {
    node->runAction(Sequence::create(Animate::create(animation(2, true))));
    // Two loops of 0.15 s make 18 frames. After 17 the second loop is about 0.133 s in, within the
    // last picture's 0.1 to 0.15 s.
    frames(17);
    EXPECT_EQ(shown(), 2); // second loop, last frame
    frames(1);             // 0.3 s: done
    EXPECT_EQ(shown(), 3);
}

TEST_F(AnimateTest, LoopsAndRepeatForeverCycleThroughTheFrames) {
    node->runAction(RepeatForever::create(Animate::create(animation(1, false))));
    std::vector<int> seen;
    for (int f = 0; f < 18; ++f) {
        frames(1);
        seen.push_back(shown());
    }
    // A round is 9 frames. Reading 9 falls on the end of the first round and already shows picture
    // 0 of the next, so no frame is lost between rounds.
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 0, 0, 0, 1, 1, 1, 2, 2, 2, 0}));
}

TEST_F(AnimateTest, EmptyAnimationChangesNothing) {
    node->runAction(Animate::create(Animation::create()));
    frames(2);
    EXPECT_EQ(shown(), 3);
    // With no animation there is no action to make, so create gives null instead of an action that
    // does nothing.
    EXPECT_EQ(Animate::create(nullptr), nullptr);
}

} // namespace

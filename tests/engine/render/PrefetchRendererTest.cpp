#include "engine/render/PrefetchRenderer.h"

#include "engine/render/DecodeQueue.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/support/PictureFolderTest.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace engine {
namespace {

class PrefetchRendererTest : public testsupport::PictureFolderTest {
protected:
    PrefetchRendererTest() : PictureFolderTest("prefetch-renderer-test") {}
    void TearDown() override {
        Director::destroyInstance();
        TextureCache::getInstance().removeAllTextures();
        PictureFolderTest::TearDown();
    }
};

// Takes each picture's pixels as it draws it, as a backend making its copy does, and notes at its first
// quad how many pictures were still queued with no worker on them.
class TakingRenderer : public Renderer {
public:
    void beginFrame() override {}
    void drawQuad(Texture* texture, const Vertex (&)[4], BlendMode) override {
        if (queuedAtFirstQuad < 0) {
            DecodeQueue::getInstance().waitUntilIdle();
            queuedAtFirstQuad = static_cast<int>(DecodeQueue::getInstance().queuedCount());
        }
        if (texture) drawn.push_back(texture->getImage().getPixel(0, 0));
    }
    void endFrame() override {}
    unsigned getDrawCallCount() const override { return 0; }
    int queuedAtFirstQuad = -1;
    std::vector<Color4B> drawn;
};

// A screen's new pictures are all asked for before its first is drawn, so the workers decode them side by
// side; a picture that is not drawn (hidden) stays queued for the background, which has not started.
TEST_F(PrefetchRendererTest, AFrameAsksForEveryPictureItDrawsBeforeDrawingTheFirst) {
    Scene* scene = Scene::create();
    for (int i = 0; i < 6; ++i) {
        const auto v = static_cast<std::uint8_t>(10 * i);
        Sprite* sprite = Sprite::create(writePicture("p" + std::to_string(i) + ".png", {v, v, v, 255}));
        ASSERT_NE(sprite, nullptr);
        sprite->setVisible(i != 5);
        scene->addChild(sprite);
    }
    TakingRenderer renderer;
    Director* director = Director::getInstance();
    director->setRenderer(&renderer);
    director->runWithScene(scene);
    director->step(1.0f / 60);
    EXPECT_EQ(renderer.queuedAtFirstQuad, 1) << "only the hidden picture waits";
    ASSERT_EQ(renderer.drawn.size(), 5u);
    for (std::size_t i = 0; i < renderer.drawn.size(); ++i) {
        const auto v = static_cast<std::uint8_t>(10 * i);
        EXPECT_EQ(renderer.drawn[i], Color4B(v, v, v, 255)) << i;
    }
    director->setRenderer(nullptr);
}

} // namespace
} // namespace engine

/*
 * Draws sprites into a renderer that stores quads instead of painting them, then checks the stored
 * corners, texture coordinates, colours and blend mode. Each visit() passes its quad to
 * drawQuad(), and the tests read corner 0 as the lower left and corner 2 as the upper right.
 * Further tests cover the picture name a sprite reports and the null results for missing pictures.
 * Each test opens an AutoreleasePool before it creates anything, as the sprites are held by plain
 * pointers.
 */
#include "engine/scene/Sprite.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SpriteFrameCache.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace engine {
namespace {

// Keeps every quad it is handed.
class RecordingRenderer : public Renderer {
public:
    // The texture is a bare pointer that keeps nothing alive, so the test must hold the texture
    // for as long as it looks at it.
    struct Quad {
        Texture* texture;
        Vertex corners[4];
        BlendMode blend;
    };
    std::vector<Quad> quads;

    void beginFrame() override {}
    void drawQuad(Texture* texture, const Vertex (&quad)[4], BlendMode blend) override {
        Quad q{texture, {}, blend};
        for (int i = 0; i < 4; ++i)
            q.corners[i] = quad[i];
        quads.push_back(q);
    }
    void endFrame() override {}
    // Counts one draw call per quad, with no batching.
    unsigned getDrawCallCount() const override { return static_cast<unsigned>(quads.size()); }
};

RefPtr<Texture> page(int width, int height) {
    Image image;
    image.initWithColor(width, height, {255, 255, 255, 255});
    return Texture::createWithImage(std::move(image));
}

TEST(Sprite, WithoutTextureDrawsItsRectangleInItsColour) {
    AutoreleasePool pool;
    Sprite* bar = Sprite::create();
    bar->setTextureRect(Rect(0, 0, 200, 10));
    bar->setColor({10, 20, 30});
    bar->setOpacity(100);
    bar->setPosition(100, 50);
    EXPECT_EQ(bar->getContentSize(), Size(200, 10));
    EXPECT_TRUE(bar->getFrameName().empty());
    RecordingRenderer renderer;
    bar->visit(renderer, AffineTransform::identity(), Color4B{});
    ASSERT_EQ(renderer.quads.size(), 1u);
    const RecordingRenderer::Quad& q = renderer.quads[0];
    EXPECT_EQ(q.texture, nullptr);
    // Opacity goes into alpha alone; red, green and blue are not scaled by 100/255.
    EXPECT_EQ(q.corners[0].color, Color4B(10, 20, 30, 100));
    // Anchor in the middle: from (0, 45) to (200, 55).
    EXPECT_FLOAT_EQ(q.corners[0].x, 0.0f);
    EXPECT_FLOAT_EQ(q.corners[0].y, 45.0f);
    EXPECT_FLOAT_EQ(q.corners[2].x, 200.0f);
    EXPECT_FLOAT_EQ(q.corners[2].y, 55.0f);

    // Invisible or fully transparent sprites hand over nothing.
    bar->setOpacity(0);
    bar->visit(renderer, AffineTransform::identity(), Color4B{});
    // The recorder is the one used above, so the count stays at the quad from the first visit.
    EXPECT_EQ(renderer.quads.size(), 1u);
}

TEST(Sprite, TextureRectangleGivesTexCoordsAndFlipsMirrorThem) {
    AutoreleasePool pool;
    RefPtr<Texture> texture = page(100, 50);
    Sprite* sprite = Sprite::createWithTexture(texture.get(), Rect(10, 5, 20, 10));
    sprite->setBlendMode(BlendMode::Additive);
    struct Case {
        bool flipX, flipY;
        Point lowerLeftUv;
        Point upperRightUv;
    };
    // The rectangle spans 10 to 30 of 100 across and 5 to 15 of 50 down, giving u 0.1 to 0.3 and v
    // 0.1 to 0.3. v grows downwards, so the unflipped lower left corner has v 0.3. A flip swaps
    // the two ends of its own axis only.
    const Case cases[] = {
        {false, false, {0.1f, 0.3f}, {0.3f, 0.1f}},
        {true, false, {0.3f, 0.3f}, {0.1f, 0.1f}},
        {false, true, {0.1f, 0.1f}, {0.3f, 0.3f}},
    };
    for (const Case& c : cases) {
        // Both flips are set in each round because the same sprite still carries those of the
        // round before.
        sprite->setFlipX(c.flipX);
        sprite->setFlipY(c.flipY);
        RecordingRenderer renderer;
        sprite->visit(renderer, AffineTransform::identity(), Color4B{});
        ASSERT_EQ(renderer.quads.size(), 1u);
        const RecordingRenderer::Quad& q = renderer.quads[0];
        EXPECT_EQ(q.blend, BlendMode::Additive);
        EXPECT_NEAR(q.corners[0].u, c.lowerLeftUv.x, 1e-6) << c.flipX << c.flipY;
        EXPECT_NEAR(q.corners[0].v, c.lowerLeftUv.y, 1e-6) << c.flipX << c.flipY;
        EXPECT_NEAR(q.corners[2].u, c.upperRightUv.x, 1e-6) << c.flipX << c.flipY;
        EXPECT_NEAR(q.corners[2].v, c.upperRightUv.y, 1e-6) << c.flipX << c.flipY;
    }
}

TEST(Sprite, FrameOutsideItsPageIsCutToItAndToldOnce) {
    AutoreleasePool pool;
    std::vector<std::string> log;
    Log::Sink previous = Log::setSink([&](std::string_view line) { log.emplace_back(line); });
    RefPtr<Texture> texture = page(100, 50);
    // The frame ends at (110, 60) on a 100 x 50 page, so uncut it would reach u 1.1 and v 1.2.
    SpriteFrame* frame = SpriteFrame::create(texture.get(), Rect(90, 40, 20, 20));
    SpriteFrameCache::getInstance().addSpriteFrame(frame, "off_page.png");
    Sprite* sprite = Sprite::createWithSpriteFrameName("off_page.png");
    ASSERT_NE(sprite, nullptr);
    RecordingRenderer renderer;
    for (int frameDrawn = 0; frameDrawn < 3; ++frameDrawn)
        sprite->visit(renderer, AffineTransform::identity(), Color4B{});
    Log::setSink(previous);
    // The cache outlives the test, so the frame is taken out again.
    SpriteFrameCache::getInstance().removeSpriteFrames();
    ASSERT_EQ(renderer.quads.size(), 3u);
    // The last quad is checked, so the cut must still hold on draws after the one that logs.
    for (const Vertex& corner : renderer.quads.back().corners) {
        EXPECT_GE(corner.u, 0.0f);
        EXPECT_LE(corner.u, 1.0f);
        EXPECT_GE(corner.v, 0.0f);
        EXPECT_LE(corner.v, 1.0f);
    }
    // Comparing the whole log shows that three draws gave this one line and nothing else.
    EXPECT_EQ(log,
              (std::vector<std::string>{
                  "Sprite: frame \"off_page.png\" reaches outside its 100x50 page; drawn cut to the page"}));
}

TEST(Sprite, TrimmedFrameSitsAtItsOffsetAndMirrorsWithAFlip) {
    AutoreleasePool pool;
    RefPtr<Texture> texture = page(64, 64);
    // A 10 x 6 picture trimmed from 20 x 10, its centre 3 right and 1 down of the untrimmed centre.
    RefPtr<SpriteFrame> frame =
        SpriteFrame::create(texture.get(), Rect(0, 0, 10, 6), false, {3, -1}, {20, 10});
    Sprite* sprite = Sprite::createWithSpriteFrame(frame.get());
    // With the anchor in the corner and no position set, the untrimmed box starts at (0, 0) and
    // the expected edges can be read directly.
    sprite->setAnchorPoint({0, 0});
    EXPECT_EQ(sprite->getContentSize(), Size(20, 10));
    EXPECT_TRUE(sprite->isFrameDisplayed(frame.get()));
    EXPECT_EQ(sprite->displayFrame(), frame.get());
    struct Case {
        bool flipX;
        float left, bottom;
    };
    // The untrimmed centre is (10, 5), so the picture's centre is (13, 4) and its 10 x 6 quad
    // starts at (8, 1). Flipped, the offset of 3 becomes -3: the centre moves to x 7 and the left
    // edge to 2.
    const Case cases[] = {{false, 8, 1}, {true, 2, 1}};
    for (const Case& c : cases) {
        sprite->setFlipX(c.flipX);
        RecordingRenderer renderer;
        sprite->visit(renderer, AffineTransform::identity(), Color4B{});
        ASSERT_EQ(renderer.quads.size(), 1u);
        EXPECT_FLOAT_EQ(renderer.quads[0].corners[0].x, c.left) << c.flipX;
        EXPECT_FLOAT_EQ(renderer.quads[0].corners[0].y, c.bottom) << c.flipX;
        EXPECT_FLOAT_EQ(renderer.quads[0].corners[2].x, c.left + 10) << c.flipX;
    }
}

TEST(Sprite, NewTextureNamesItsPicture) {
    AutoreleasePool pool;
    RefPtr<Texture> from = page(8, 8);
    from->setPath("bg/a.png");
    RefPtr<Texture> to = page(8, 8);
    to->setPath("bg/b.png");
    Sprite* sprite = Sprite::createWithTexture(from.get());
    sprite->setTexture(to.get());
    EXPECT_EQ(sprite->getFrameName(), "bg/b.png");
    // This page was given no path, so the earlier name must be cleared rather than kept.
    sprite->setTexture(page(4, 4).get());
    EXPECT_TRUE(sprite->getFrameName().empty());
}

TEST(Sprite, MissingPicturesGiveNull) {
    AutoreleasePool pool;
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no-such-frame.png"), nullptr);
    EXPECT_EQ(Sprite::create("no/such/picture.png"), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    Sprite* sprite = Sprite::create();
    sprite->setSpriteFrame("no-such-frame.png"); // keeps what it had
    // A sprite from the plain create() has no frame, so null shows that the unknown name put none
    // in.
    EXPECT_EQ(sprite->displayFrame(), nullptr);
}

} // namespace
} // namespace engine

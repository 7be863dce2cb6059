/*
 * Checks a label node that draws text with a bitmap font: its content size, the quads it sends to
 * the renderer and what it does when the font cannot be loaded. The fixture points the asset root
 * at the test directory and puts the page textures in the texture cache beforehand. A renderer
 * that records instead of drawing lets the tests look at corners, colours and textures.
 */
#include "engine/scene/LabelBMFont.h"

#include "../EngineTest.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Records what a node draws.
struct RecordingRenderer : Renderer {
    // The texture is a plain pointer, so a record is good only while something else keeps the
    // texture alive.
    struct Quad {
        Texture* texture;
        Vertex corners[4];
    };
    std::vector<Quad> quads;
    void beginFrame() override {}
    void drawQuad(Texture* texture, const Vertex (&quad)[4], BlendMode) override {
        Quad q{texture, {}};
        // Copies the corners, as the array belongs to the caller.
        std::copy(std::begin(quad), std::end(quad), q.corners);
        quads.push_back(q);
    }
    void endFrame() override {}
    unsigned getDrawCallCount() const override { return 0; }
};

class LabelBMFontTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Saved before the change so that TearDown can put it back.
        previousRoot = FileUtils::getInstance().getAssetsRoot();
        FileUtils::getInstance().setAssetsRoot(SKYLARKEN_TEST_DIR);
        // Pages made in memory, so that drawing needs no image decoder.
        Image page;
        page.initWithColor(64, 32, {255, 255, 255, 255});
        // The keys equal the page paths that fonts/small.fnt yields, so a lookup by path finds
        // these textures.
        TextureCache::getInstance().addTexture("fonts/small_0.png", Texture::createWithImage(page));
        TextureCache::getInstance().addTexture("fonts/small_1.png", Texture::createWithImage(page));
    }
    // Empties the shared texture and font caches, so that a later test cannot pick up these
    // in-memory pages, and restores the root before the base fixture is torn down.
    void TearDown() override {
        TextureCache::getInstance().removeAllTextures();
        BMFontConfiguration::purgeCache();
        FileUtils::getInstance().setAssetsRoot(previousRoot);
        EngineTest::TearDown();
    }
    std::string previousRoot;
};

TEST_F(LabelBMFontTest, ContentSizeIsTheLaidOutText) {
    LabelBMFont* label = LabelBMFont::create("ab", "fonts/small.fnt");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getContentSize(), Size(11, 10));
    EXPECT_EQ(label->getAnchorPoint(), Point(0.5f, 0.5f));
    label->setString("aa\naa\na");
    EXPECT_EQ(label->getContentSize(), Size(12, 30)); // the "label height" of three lines
    label->setWidth(20);
    // Two words would be 27 wide, over the limit of 20, so the three words take a line each.
    label->setString("aa aa aa");
    EXPECT_EQ(label->getLineCount(), 3);
    label->setLineBreakWithoutSpace(true);
    EXPECT_EQ(label->getLineCount(), 3); // "aa " "aa " "aa": spaces never start a line
    EXPECT_EQ(label->getString(), "aa aa aa");
}

TEST_F(LabelBMFontTest, DrawsOneQuadPerVisibleGlyphWithTheNodeColour) {
    LabelBMFont* label = LabelBMFont::create("a W", "fonts/small.fnt");
    label->setColor({10, 20, 30});
    label->setOpacity(128);
    label->setPosition(100, 100);
    scene->addChild(label);
    RecordingRenderer renderer;
    // Identity and opaque white are passed in, so the recorded colour is the label's own, with
    // opacity 128 as alpha.
    label->visit(renderer, AffineTransform::identity(), {255, 255, 255, 255});
    ASSERT_EQ(renderer.quads.size(), 2u); // the space has no picture
    EXPECT_EQ(renderer.quads[0].corners[0].color, Color4B(10, 20, 30, 128));
    EXPECT_EQ(renderer.quads[1].texture, TextureCache::getInstance().getTextureForKey("fonts/small_1.png"));
    // "a" starts at the label's left edge: x 100 - width / 2.
    EXPECT_FLOAT_EQ(renderer.quads[0].corners[0].x, 100.0f - label->getContentSize().width / 2.0f);
}

TEST_F(LabelBMFontTest, MissingFontGivesAnEmptyLabelAndALogLine) {
    std::vector<std::string> lines;
    auto previous = Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
    LabelBMFont* label = LabelBMFont::create("123", "fonts/none.fnt");
    Log::setSink(previous);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    // The label keeps its string even though it has nothing to show.
    EXPECT_EQ(label->getString(), "123");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("fonts/none.fnt"), std::string::npos);
    RecordingRenderer renderer;
    label->visit(renderer, AffineTransform::identity(), {255, 255, 255, 255});
    EXPECT_TRUE(renderer.quads.empty());
}

} // namespace
} // namespace engine

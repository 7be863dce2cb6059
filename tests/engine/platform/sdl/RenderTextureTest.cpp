/*
 * Draws into an off-screen render texture and checks the pixels that come back. The fixture
 * installs the image codec and the offscreen renderer before each test, and clears the renderer
 * factory before the base class tears down. Each drawing goes through create, begin and end, with
 * any render call between the last two. The result is then read through newImage, the target's own
 * sprite or a saved PNG.
 */
#include "engine/scene/RenderTexture.h"

#include "../../EngineTest.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/platform/sdl/SdlOffscreenRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace engine {
namespace {

class RenderTextureTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SdlImageCodec::install();
        SdlOffscreenRenderer::install();
    }
    void TearDown() override {
        OffscreenRenderer::setFactory(nullptr);
        EngineTest::TearDown();
    }
};

// For x and y in 0..3 red peaks at 130 and green at 155, so the casts lose nothing and no two
// texels match; (2, 1) gives {90, 55, 0, 255}. A shifted, flipped or turned copy therefore fails.
Color4B patternAt(int x, int y) {
    return {static_cast<std::uint8_t>(40 * x + 10), static_cast<std::uint8_t>(50 * y + 5),
            static_cast<std::uint8_t>(x == y ? 255 : 0), 255};
}

TEST_F(RenderTextureTest, RoundTripPixelByPixel) {
    Image picture;
    picture.initWithColor(4, 4, {0, 0, 0, 0});
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            picture.setPixel(x, y, patternAt(x, y));
    }
    Sprite* sprite = Sprite::createWithTexture(Texture::createWithImage(std::move(picture)));
    // With the anchor at the lower left corner, the 4 x 4 picture spans x 2..6 and y 3..7.
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(2, 3); // design points, y up
    scene->addChild(sprite);

    RenderTexture* target = RenderTexture::create(16, 16);
    ASSERT_TRUE(target);
    target->begin({0, 0, 0, 0});
    target->render(sprite);
    target->end();
    const Image image = target->newImage(true);
    ASSERT_EQ(image.getWidth(), 16);
    ASSERT_EQ(image.getHeight(), 16);
    // The picture's top row sits at design y 7, which is pixel row 16 - 7 = 9.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 9 && y < 13;
            const Color4B expected = inside ? patternAt(x - 2, y - 9) : Color4B(0, 0, 0, 0);
            ASSERT_EQ(image.getPixel(x, y), expected) << x << "," << y;
        }
    }
    // The result also shows as the render texture's own picture.
    ASSERT_TRUE(target->getSprite()->getTexture());
    EXPECT_EQ(target->getSprite()->getTexture()->getImage().getPixel(2, 9), patternAt(0, 0));
}

TEST_F(RenderTextureTest, SavedWithoutAlphaEveryPixelIsOpaque) {
    RenderTexture* target = RenderTexture::create(8, 4);
    target->begin({10, 20, 30, 0});
    // Nothing is rendered, so the target holds just the clear colour with alpha 0.
    target->end();
    EXPECT_EQ(target->newImage(true).getPixel(1, 1).a, 0);
    const std::string path = (std::filesystem::temp_directory_path() / "rendertexture_test.png").string();
    ASSERT_TRUE(target->saveToFile(path, false));
    std::ifstream png(path, std::ios::binary);
    // Signature 8, chunk length and type 8, width and height 8, bit depth 1: the colour type is
    // byte 25. Decoded alpha alone could not tell RGB from RGBA filled with 255.
    std::array<char, 26> header{};
    png.read(header.data(), header.size());
    EXPECT_EQ(header[25], 2) << "PNG colour type: RGB, no alpha channel";
    Image saved;
    ASSERT_TRUE(saved.initWithImageFile(path));
    std::filesystem::remove(path);
    EXPECT_EQ(saved.getWidth(), 8);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(saved.getPixel(x, y).a, 255);
    }
    // A zero width yields null, not an empty target.
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
}

} // namespace
} // namespace engine

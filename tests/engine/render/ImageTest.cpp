/*
 * Puts Image through saving, loading and direct pixel access. Pictures are written to the
 * fixture's folder and read back, exactly for PNG and within a tolerance for JPEG, and failed
 * loads must leave an empty image. The codec and the log sink are shared by the whole program, so
 * the test that swaps them also puts them back.
 */
#include "engine/render/Image.h"

#include "engine/base/Log.h"
#include "tests/support/PictureFolderTest.h"

#include <SDL_image.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace engine {
namespace {

class ImageTest : public testsupport::PictureFolderTest {
protected:
    ImageTest() : PictureFolderTest("image-test") {}

    // Mixes clear, opaque and partly clear pixels at places that are not symmetric, so a flipped
    // picture or lost alpha would show.
    static Image pattern() {
        Image image;
        image.initWithColor(5, 3, {0, 0, 0, 0});
        image.setPixel(0, 0, {255, 0, 0, 255});
        image.setPixel(4, 0, {0, 255, 0, 128});
        image.setPixel(2, 2, {10, 20, 30, 40});
        return image;
    }
};

TEST_F(ImageTest, PngSavedAndLoadedKeepsEveryPixelAndAlpha) {
    const Image original = pattern();
    // A non-ASCII file name must work as well as a plain one.
    const std::string path = (dir_ / "bild-\xC3\xBC.png").string();
    ASSERT_TRUE(original.saveToFile(path));

    Image loaded;
    ASSERT_TRUE(loaded.initWithImageFile(path));
    ASSERT_EQ(loaded.getWidth(), 5);
    ASSERT_EQ(loaded.getHeight(), 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(loaded.getPixel(x, y), original.getPixel(x, y)) << x << "," << y;
    }
}

TEST_F(ImageTest, JpegLoads) {
    Image red;
    red.initWithColor(16, 8, {200, 30, 30, 255});
    // The surface uses red's own buffer with a pitch of 16 * 4 = 64 bytes, so red must outlive it.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(red.getData(), 16, 8, 32, 64, SDL_PIXELFORMAT_RGBA32);
    const std::string path = (dir_ / "red.jpg").string();
    ASSERT_EQ(IMG_SaveJPG(surface, path.c_str(), 95), 0);
    SDL_FreeSurface(surface);

    Image loaded;
    ASSERT_TRUE(loaded.initWithImageFile(path));
    EXPECT_EQ(loaded.getWidth(), 16);
    const Color4B pixel = loaded.getPixel(8, 4);
    // JPEG is lossy, so the colours may drift a little even at quality 95. It stores no alpha, so
    // that must be exactly 255.
    EXPECT_NEAR(pixel.r, 200, 6);
    EXPECT_NEAR(pixel.g, 30, 6);
    EXPECT_EQ(pixel.a, 255);
}

TEST_F(ImageTest, BadDataLeavesTheImageEmpty) {
    const std::string png = (dir_ / "ok.png").string();
    ASSERT_TRUE(pattern().saveToFile(png));
    std::ifstream in(png, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});

    struct Case {
        const char* what;
        std::string data;
    };
    const Case cases[] = {
        {"empty", ""},
        {"truncated", bytes.substr(0, bytes.size() / 2)},
        {"not a picture", "hello, world"},
    };
    for (const Case& c : cases) {
        // Starts from a filled image, so the check for emptiness proves that a failed load also
        // clears the old pixels.
        Image image = pattern();
        EXPECT_FALSE(
            image.initWithImageData(reinterpret_cast<const std::uint8_t*>(c.data.data()), c.data.size()))
            << c.what;
        EXPECT_TRUE(image.isEmpty()) << c.what;
    }
    Image missing;
    EXPECT_FALSE(missing.initWithImageFile((dir_ / "absent.png").string()));
    EXPECT_FALSE(Image().saveToFile((dir_ / "empty.png").string()));
}

TEST_F(ImageTest, WithoutACodecLoadsFailWithALogLine) {
    auto previous = Image::setCodec(nullptr);
    std::vector<std::string> lines;
    // The sink writes to a local vector by reference, so it has to be replaced before this test
    // returns. Nothing up to the restoring calls can leave the test early, as EXPECT carries on
    // after a failure.
    auto sink = Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
    const std::uint8_t byte = 0;
    Image image;
    EXPECT_FALSE(image.initWithImageData(&byte, 1));
    Log::setSink(sink);
    Image::setCodec(std::move(previous));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Image: no image codec installed");
}

TEST(ImagePixels, OutsideReadsTransparentAndWritesNothing) {
    Image image;
    ASSERT_TRUE(image.initWithColor(2, 2, {1, 2, 3, 4}));
    // Both writes lie just outside the 2 by 2 picture, one left of it and one right of it, and
    // must be ignored.
    image.setPixel(-1, 0, {9, 9, 9, 9});
    image.setPixel(2, 1, {9, 9, 9, 9});
    EXPECT_EQ(image.getPixel(-1, 0), Color4B(0, 0, 0, 0));
    EXPECT_EQ(image.getPixel(0, 2), Color4B(0, 0, 0, 0));
    EXPECT_EQ(image.getPixel(1, 1), Color4B(1, 2, 3, 4));
    // A zero width is refused, and the earlier 2 by 2 picture is dropped rather than kept.
    EXPECT_FALSE(image.initWithColor(0, 3, {}));
    EXPECT_TRUE(image.isEmpty());
}

} // namespace
} // namespace engine

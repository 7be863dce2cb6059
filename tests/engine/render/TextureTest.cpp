/*
 * Follows one Texture through its life: made from a file with just its size known, decoded when
 * getImage is first called, emptied by releasePixels and read again from the file. Textures made
 * from an Image have no file to go back to, so they keep their pixels. A failure can come at two
 * points, on creation, which gives no texture, or on decoding, which gives a texture with an empty
 * image and a stored reason.
 */
#include "engine/render/Texture.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "tests/support/PictureFolderTest.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

class TextureTest : public testsupport::PictureFolderTest {
protected:
    TextureTest() : PictureFolderTest("texture-test") {}

    // Made before the test body and destroyed after it, so a test's own RefPtrs let go first.
    AutoreleasePool pool_;
};

TEST_F(TextureTest, APngKnowsItsSizeBeforeItsPixelsAndDecodesWhenTheyAreNeeded) {
    const std::string path = writePicture("a.png", {10, 20, 30, 255}, 5, 3);
    std::string reason;
    RefPtr<Texture> texture = Texture::createWithFile(path, reason);
    ASSERT_TRUE(texture) << reason;
    EXPECT_EQ(texture->getContentSize(), Size(5, 3));
    // Must be asked before getImage, which decodes and so changes the answer.
    EXPECT_TRUE(texture->needsDecode());
    EXPECT_EQ(texture->getImage().getPixel(4, 2), Color4B(10, 20, 30, 255));
    EXPECT_FALSE(texture->needsDecode());
    EXPECT_FALSE(texture->hasAlpha());
}

TEST_F(TextureTest, PixelsLetGoAreReadAgainFromTheFileButPixelsFromMemoryStay) {
    const std::string path = writePicture("a.png", {10, 20, 30, 255}, 2, 2);
    std::string reason;
    RefPtr<Texture> fromFile = Texture::createWithFile(path, reason);
    ASSERT_TRUE(fromFile) << reason;
    // Makes sure there are pixels to let go. A texture not yet decoded would answer needsDecode
    // with true anyway.
    ASSERT_FALSE(fromFile->getImage().isEmpty());
    fromFile->releasePixels();
    EXPECT_TRUE(fromFile->needsDecode());
    // The file is read again: its new pixels show.
    writePicture("a.png", {40, 50, 60, 255}, 2, 2);
    EXPECT_EQ(fromFile->getImage().getPixel(1, 1), Color4B(40, 50, 60, 255));

    Image image;
    image.initWithColor(2, 2, {1, 2, 3, 4});
    RefPtr<Texture> fromMemory = Texture::createWithImage(std::move(image));
    fromMemory->releasePixels();
    EXPECT_FALSE(fromMemory->needsDecode());
    EXPECT_EQ(fromMemory->getImage().getPixel(0, 0), Color4B(1, 2, 3, 4));
}

TEST_F(TextureTest, AFileThatStopsDecodingGivesNoPixelsOnceWithItsReason) {
    const std::string path = writePicture("a.png", {10, 20, 30, 255}, 2, 2);
    std::string reason;
    RefPtr<Texture> texture = Texture::createWithFile(path, reason);
    ASSERT_TRUE(texture) << reason;
    // A PNG's signature and header chunk take 8 + 25 = 33 bytes. Cut to 40, the file still states
    // its size but has no complete pixel data. The cut comes after creation, so it is the decoding
    // that fails.
    fs::resize_file(path, 40);
    EXPECT_TRUE(texture->getImage().isEmpty());
    EXPECT_NE(texture->getLoadFailure().find("can decode"), std::string::npos) << texture->getLoadFailure();
    // Not tried again frame after frame.
    EXPECT_FALSE(texture->needsDecode());
    // The size was read on creation and outlasts the failed decode.
    EXPECT_EQ(texture->getContentSize(), Size(2, 2));
}

TEST_F(TextureTest, MissingOrUnreadableFilesMakeNoTexture) {
    const std::string notPicture = (dir_ / "notes.png").string();
    {
        std::FILE* file = std::fopen(notPicture.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("hello", file);
        // Closing flushes the text, so the load below sees a file with contents that are no
        // picture.
        std::fclose(file);
    }
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {{(dir_ / "gone.png").string(), "no such file"}, {notPicture, "can decode"}};
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_EQ(Texture::createWithFile(c.path, reason), nullptr) << c.path;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.path << ": " << reason;
    }
}

} // namespace
} // namespace engine

/*
 * Checks how the shared TextureCache keys textures by path, lets them go, reloads them and has
 * them decoded ahead. Pictures are written to a test folder, then loaded with addImage, which
 * leaves decoding for later, or prefetch, which queues it on the DecodeQueue. prepareDecoded then
 * passes finished pictures to a renderer, one a call. Because decoding runs in the background,
 * tests wait for the queue to be idle before they look at its results. The cache, the queue and
 * the Director are singletons, so state has to be cleared between tests.
 */
#include "engine/render/TextureCache.h"

#include "engine/render/DecodeQueue.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "tests/support/PictureFolderTest.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

class TextureCacheTest : public testsupport::PictureFolderTest {
protected:
    TextureCacheTest() : PictureFolderTest("texture-cache-test") {}

    // Empties the cache before the base class tears down, so no texture of this test's files is
    // left in it. Without this the size() and reload counts of the next test would include them.
    void TearDown() override {
        TextureCache::getInstance().removeAllTextures();
        PictureFolderTest::TearDown();
    }
};

TEST_F(TextureCacheTest, LoadsEachPathOnce) {
    TextureCache& cache = TextureCache::getInstance();
    const std::string a = writePicture("a.png", {255, 0, 0, 255});
    const std::string b = writePicture("b.png", {0, 0, 255, 128});
    Texture* first = cache.addImage(a);
    ASSERT_NE(first, nullptr);
    // The same pointer, so the second call found the entry and made no new texture.
    EXPECT_EQ(cache.addImage(a), first);
    EXPECT_EQ(first->getPath(), a);
    EXPECT_EQ(first->getContentSize(), Size(4, 2));
    EXPECT_FALSE(first->hasAlpha());
    Texture* second = cache.addImage(b);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->hasAlpha());
    EXPECT_EQ(cache.size(), 2u);
    // A failed load returns null and leaves no entry behind, so the size stays at 2.
    EXPECT_EQ(cache.addImage((dir_ / "absent.png").string()), nullptr);
    EXPECT_EQ(cache.size(), 2u);
}

TEST_F(TextureCacheTest, RemovalLetsGoButHoldersKeepTheTexture) {
    TextureCache& cache = TextureCache::getInstance();
    const std::string a = writePicture("a.png", {255, 0, 0, 255});
    // This reference is what keeps the texture alive once the cache drops its own.
    RefPtr<Texture> held = cache.addImage(a);
    cache.removeTexture(held.get());
    EXPECT_EQ(cache.getTextureForKey(a), nullptr);
    EXPECT_EQ(held->getPixelsWide(), 4);
    // Loading again makes a new texture, not the removed one.
    EXPECT_NE(cache.addImage(a), held.get());
    cache.removeTextureForKey(a);
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(TextureCacheTest, ReloadKeepsTheObjectsAndTakesTheNewPixels) {
    TextureCache& cache = TextureCache::getInstance();
    const std::string a = writePicture("a.png", {255, 0, 0, 255});
    Texture* texture = cache.addImage(a);
    ASSERT_NE(texture, nullptr);
    // Same path, but another colour and 3 x 3 instead of 4 x 2, so both the size and the pixels
    // show whether the file was read again.
    writePicture("a.png", {0, 255, 0, 255}, 3, 3);
    RefPtr<Texture> fromMemory = Texture::createWithImage([] {
        Image image;
        image.initWithColor(1, 1, {1, 1, 1, 1});
        return image;
    }());
    cache.addTexture("memory", fromMemory.get());

    // One, not two: the texture added under "memory" has no file to read, so it is passed over and
    // stays under its key.
    EXPECT_EQ(cache.reloadAllTextures(), 1);
    EXPECT_EQ(cache.getTextureForKey(a), texture);
    EXPECT_EQ(texture->getPixelsWide(), 3);
    EXPECT_EQ(texture->getImage().getPixel(1, 1), Color4B(0, 255, 0, 255));
    EXPECT_EQ(cache.getTextureForKey("memory"), fromMemory.get());

    // A file gone since keeps the pixels it had.
    fs::remove(a);
    // Nothing was reloaded, yet the entry is neither dropped nor emptied.
    EXPECT_EQ(cache.reloadAllTextures(), 0);
    EXPECT_EQ(texture->getPixelsWide(), 3);
}

// Records what it is asked to prepare, as a renderer that keeps copies.
class PreparingRenderer : public Renderer {
public:
    void beginFrame() override {}
    void drawQuad(Texture*, const Vertex (&)[4], BlendMode) override {}
    void endFrame() override {}
    unsigned getDrawCallCount() const override { return 0; }
    // Records the texture, then asks for its pixels as a renderer making its own copy would.
    // Returning true reports success.
    bool prepare(Texture* texture) override {
        prepared.push_back(texture);
        texture->getImage();
        return true;
    }
    std::vector<Texture*> prepared;
};

TEST_F(TextureCacheTest, PicturesDecodedAheadAreHandedToTheRendererOneAFrame) {
    TextureCache& cache = TextureCache::getInstance();
    Texture* first = cache.prefetch(writePicture("a.png", {255, 0, 0, 255}));
    Texture* second = cache.prefetch(writePicture("b.png", {0, 255, 0, 255}));
    Texture* waiting = cache.addImage(writePicture("c.png", {0, 0, 255, 255}));
    // Without the wait the first prepareDecoded might find neither picture finished.
    DecodeQueue::getInstance().waitUntilIdle();
    PreparingRenderer renderer;
    cache.prepareDecoded(renderer);
    ASSERT_EQ(renderer.prepared.size(), 1u);
    cache.prepareDecoded(renderer);
    ASSERT_EQ(renderer.prepared.size(), 2u);
    // The two may finish in either order, so the test asks for two different textures out of the
    // expected pair and not for a sequence.
    EXPECT_NE(renderer.prepared[0], renderer.prepared[1]);
    for (Texture* texture : renderer.prepared)
        EXPECT_TRUE(texture == first || texture == second);
    // Nothing else was decoded: the picture no one asked for waits for its draw or the background.
    cache.prepareDecoded(renderer);
    cache.prepareDecoded(renderer);
    EXPECT_EQ(renderer.prepared.size(), 2u);
    // addImage alone queues no decoding, and two further calls of prepareDecoded did not cause
    // any.
    EXPECT_TRUE(waiting->needsDecode());
}

// A run that draws nothing decodes nothing ahead: prefetches only make the texture while the Director has
// no renderer, and decode again once it has one.
TEST_F(TextureCacheTest, PrefetchesDecodeOnlyWhileTheDirectorDraws) {
    TextureCache& cache = TextureCache::getInstance();
    Director* director = Director::getInstance();
    director->setRenderer(nullptr);
    Texture* undrawn = cache.prefetch(writePicture("a.png", {255, 0, 0, 255}));
    Texture* sheet = cache.addImage(writePicture("b.png", {0, 255, 0, 255}));
    // The overload for a texture already in the cache must follow the same rule as the one taking
    // a path.
    cache.prefetch(sheet);
    DecodeQueue::getInstance().waitUntilIdle();
    ASSERT_NE(undrawn, nullptr);
    EXPECT_TRUE(undrawn->needsDecode());
    EXPECT_TRUE(sheet->needsDecode());

    NullRenderer renderer;
    director->setRenderer(&renderer);
    Texture* drawn = cache.prefetch(writePicture("c.png", {0, 0, 255, 255}));
    // Asking again is what queues the sheet. Setting a renderer does not revive earlier requests,
    // as the undrawn texture shows below.
    cache.prefetch(sheet);
    DecodeQueue::getInstance().waitUntilIdle();
    EXPECT_TRUE(drawn->isDecodedAhead());
    EXPECT_TRUE(sheet->isDecodedAhead());
    EXPECT_TRUE(undrawn->needsDecode()) << "asked for before, while nothing was drawn";
    // The renderer is a local, so the Director that points to it goes first. This also keeps the
    // renderer setting from reaching other tests.
    Director::destroyInstance();
}

} // namespace
} // namespace engine

// Pictures, sheets and sounds decode with the engine's SDL codecs, read through FileUtils as the game does.

#include "engine/audio/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/sdl/SdlAudioEngine.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/assets/AssetManifest.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

const std::filesystem::path kAssets = std::filesystem::path(SKYLARKEN_SOURCE_DIR) / "assets";

// Asset names of every file below assets/ that ends in ext.
std::vector<std::string> assetsEndingIn(const std::string& ext) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kAssets)) {
        if (entry.is_regular_file() && entry.path().extension() == ext) {
            names.push_back(entry.path().lexically_relative(kAssets).generic_string());
        }
    }
    return names;
}

class AssetDecode : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SdlImageCodec::install();
        engine::FileUtils::getInstance().setAssetsRoot(kAssets.string());
    }
    void TearDown() override {
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
    }
};

TEST_F(AssetDecode, EveryPictureDecodes) {
    const auto pictures = assetsEndingIn(".png");
    ASSERT_GT(pictures.size(), 150u);
    for (const std::string& name : pictures) {
        engine::Image image;
        EXPECT_TRUE(image.initWithImageFile(name)) << name;
        EXPECT_FALSE(image.isEmpty()) << name;
    }
}

TEST_F(AssetDecode, SheetFramesLoadInsideTheirPages) {
    auto& cache = engine::SpriteFrameCache::getInstance();
    auto sheets = asset_test::sheetFrames();
    for (const char* idle : asset_test::kIdleSheets) {
        sheets[idle];
    }
    for (const auto& [plist, frames] : sheets) {
        ASSERT_TRUE(cache.addSpriteFramesWithFile(plist)) << plist;
        for (const std::string& name : frames) {
            const engine::SpriteFrame* frame = cache.getSpriteFrameByName(name);
            ASSERT_TRUE(frame) << plist << " " << name;
            const engine::Rect& r = frame->getRect();
            const engine::Texture* page = frame->getTexture();
            ASSERT_TRUE(page) << name;
            EXPECT_TRUE(r.origin.x >= 0 && r.origin.y >= 0 &&
                        r.origin.x + r.size.width <= page->getPixelsWide() &&
                        r.origin.y + r.size.height <= page->getPixelsHigh())
                << name << " lies outside its page";
        }
    }
    // Sizes the play field is laid out from: the hero stands on the spring, all frames of a set line up.
    for (int n = 1; n <= 28; ++n) {
        const auto* touch = cache.getSpriteFrameByName(asset_test::format("hero_%d_touch_1.png", n));
        const auto* idle = cache.getSpriteFrameByName(asset_test::format("hero_d_%d_0.png", n));
        ASSERT_TRUE(touch && idle);
        EXPECT_EQ(touch->getOriginalSize().height, idle->getOriginalSize().height) << "hero " << n;
    }
    for (int t = 0; t <= 4; ++t) {
        const auto* rest = cache.getSpriteFrameByName(asset_test::format("spring%d_3_1.png", t));
        const auto* squeezed = cache.getSpriteFrameByName(asset_test::format("spring%d_1_3.png", t));
        ASSERT_TRUE(rest && squeezed);
        EXPECT_EQ(rest->getOriginalSize().height, squeezed->getOriginalSize().height) << "spring theme " << t;
    }
}

TEST_F(AssetDecode, EverySoundDecodes) {
    // No sound card on CI: SDL's dummy driver still runs the decoder.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto audio = engine::SdlAudioEngine::create();
    if (!audio) {
        GTEST_SKIP() << "SDL_mixer cannot open even the dummy sound device";
    }
    const auto sounds = assetsEndingIn(".mp3");
    ASSERT_EQ(sounds.size(), 18u);
    for (const std::string& name : sounds) {
        // An effect is decoded whole when it loads, so this reads every frame of the music too.
        audio->preloadEffect(name);
        EXPECT_TRUE(audio->isEffectLoaded(name)) << name;
        audio->unloadEffect(name);
    }
}

} // namespace

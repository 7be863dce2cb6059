#include "DemoApplication.h"
#include "DemoScene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/data/PlistReader.h"
#include "engine/data/Value.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr Color4B kBackground{20, 30, 60, 255};

void expectNear(Color4B actual, Color4B expected, int tolerance, const std::string& what) {
    EXPECT_LE(std::abs(actual.r - expected.r), tolerance) << what << ": r " << int(actual.r);
    EXPECT_LE(std::abs(actual.g - expected.g), tolerance) << what << ": g " << int(actual.g);
    EXPECT_LE(std::abs(actual.b - expected.b), tolerance) << what << ": b " << int(actual.b);
}

// The demo scene launched as the desktop runs it, drawn headless at the design size.
class DemoScenePixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderer_ = SdlRenderer::createOffscreen(1080, 1920);
        ASSERT_NE(renderer_, nullptr);
        Director::getInstance()->setFrameSize(renderer_->getOutputSize());
        ASSERT_TRUE(app_.applicationDidFinishLaunching());
        Director::getInstance()->step(1.0f / 60.0f);
        Director::getInstance()->drawScene(*renderer_);
        ASSERT_TRUE(renderer_->readPixels(frame_));
    }
    void TearDown() override {
        Director::destroyInstance();
        SpriteFrameCache::getInstance().removeSpriteFrames();
        TextureCache::getInstance().removeAllTextures();
    }
    // The pixel at design point (x, y): origin lower left.
    Color4B at(float x, float y) const {
        return frame_.getPixel(static_cast<int>(x), static_cast<int>(1920.0f - y));
    }

    demo::DemoApplication app_;
    std::unique_ptr<SdlRenderer> renderer_;
    Image frame_;
};

TEST_F(DemoScenePixelTest, TransformedSpritesLandWhereTheirTransformsSay) {
    struct Probe {
        const char* what;
        float x, y;
        Color4B expected;
    };
    const Probe probes[] = {
        // 100 x 50, scaled 2, turned 90 degrees about (300, 1200): x 250..350, y 1100..1300, tinted orange.
        {"tinted centre", 300, 1200, {255, 128, 0, 255}},
        {"tinted top end", 300, 1290, {255, 128, 0, 255}},
        {"tinted bottom end", 300, 1110, {255, 128, 0, 255}},
        {"tinted left edge", 255, 1200, {255, 128, 0, 255}},
        {"beyond the turned width", 240, 1200, kBackground},
        {"beyond the turned height", 300, 1310, kBackground},
        // White at opacity 128 over the background: half of each.
        {"half opacity", 780, 1200, {138, 143, 158, 255}},
        {"beside the half square", 890, 1200, kBackground},
        // Nested: (50, 0) in a parent turned 90 degrees and scaled 2 at (540, 700) is (540, 600).
        {"nested child", 540, 600, {0, 255, 0, 255}},
        {"nested child edge", 558, 582, {0, 255, 0, 255}},
        {"not at the unturned place", 640, 700, kBackground},
        {"button", 540, 300, {120, 120, 120, 255}},
    };
    for (const Probe& probe : probes)
        expectNear(at(probe.x, probe.y), probe.expected, 2, probe.what);
}

TEST_F(DemoScenePixelTest, FrameAnimationAndFadeAdvanceWithTheFrames) {
    expectNear(at(540, 1600), {230, 60, 60, 255}, 0, "first walk frame");
    // 16 more steps of 1/60 s pass the 0.25 s interval: the second frame shows.
    for (int i = 0; i < 16; ++i)
        Director::getInstance()->step(1.0f / 60.0f);
    Director::getInstance()->drawScene(*renderer_);
    ASSERT_TRUE(renderer_->readPixels(frame_));
    expectNear(at(540, 1600), {60, 200, 60, 255}, 0, "second walk frame");
    // The fader went from 255 towards 0 over its first second; at about 0.28 s it is three quarters opaque.
    const Color4B faded = at(150 - 36, 300 - 36); // a white square of the checker
    EXPECT_LT(faded.r, 230);
    EXPECT_GT(faded.r, 150);
}

// A picture with a transparent margin, the same picture trimmed, and trimmed and stored turned: all three
// frames must draw the same pixels.
TEST(SpriteFramePixels, TrimmedAndRotatedFramesDrawLikeTheUntrimmedPicture) {
    // The visible part: 6 x 4 texels, each a different colour, at (2, 0) of an 8 x 6 untrimmed picture.
    auto texel = [](int x, int y) {
        return Color4B{static_cast<std::uint8_t>(40 * x + 20), static_cast<std::uint8_t>(60 * y + 10), 200,
                       255};
    };
    Image page;
    page.initWithColor(32, 16, {0, 0, 0, 0});
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            page.setPixel(2 + x, y, texel(x, y));  // untrimmed at (0, 0)
            page.setPixel(10 + x, y, texel(x, y)); // trimmed at (10, 0)
            // Turned 90 degrees clockwise at (20, 0): (x, y) goes to (3 - y, x).
            page.setPixel(20 + 3 - y, x, texel(x, y));
        }
    }
    RefPtr<Texture> texture = Texture::createWithImage(page);
    const char* sheet = R"(<plist><dict><key>frames</key><dict>
        <key>full.png</key><dict><key>frame</key><string>{{0,0},{8,6}}</string><key>offset</key><string>{0,0}</string>
          <key>rotated</key><false/><key>sourceSize</key><string>{8,6}</string></dict>
        <key>trimmed.png</key><dict><key>frame</key><string>{{10,0},{6,4}}</string><key>offset</key><string>{1,1}</string>
          <key>rotated</key><false/><key>sourceSize</key><string>{8,6}</string></dict>
        <key>rotated.png</key><dict><key>frame</key><string>{{20,0},{6,4}}</string><key>offset</key><string>{1,1}</string>
          <key>rotated</key><true/><key>sourceSize</key><string>{8,6}</string></dict>
        </dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>)";
    RefPtr<Value> root = PlistReader::parse(sheet);
    ASSERT_TRUE(root);
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    ASSERT_EQ(cache.addSpriteFramesWithDictionary(*root, texture.get(), "pixel-sheet"), 3);

    auto render = [&](const char* frame, bool flipX, bool flipY) {
        AutoreleasePool pool;
        auto renderer = SdlRenderer::createOffscreen(100, 80);
        renderer->setClearColor({0, 0, 0, 255});
        Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
        EXPECT_EQ(sprite->getContentSize(), Size(8, 6)) << frame;
        sprite->setScale(10.0f);
        sprite->setPosition(50, 40);
        sprite->setFlipX(flipX);
        sprite->setFlipY(flipY);
        renderer->beginFrame();
        sprite->visit(*renderer, AffineTransform{1, 0, 0, -1, 0, 80}, Color4B{});
        renderer->endFrame();
        Image image;
        EXPECT_TRUE(renderer->readPixels(image));
        return image;
    };
    for (bool flipX : {false, true}) {
        for (bool flipY : {false, true}) {
            const Image full = render("full.png", flipX, flipY);
            // The untrimmed picture is 80 x 60 pixels from (10, 10); compare texel centres.
            ASSERT_EQ(full.getPixel(10 + (flipX ? 5 : 2) * 10 + 5, 10 + (flipY ? 5 : 0) * 10 + 5),
                      texel(0, 0));
            for (const char* frame : {"trimmed.png", "rotated.png"}) {
                const Image other = render(frame, flipX, flipY);
                for (int ty = 0; ty < 6; ++ty) {
                    for (int tx = 0; tx < 8; ++tx) {
                        const int px = 10 + tx * 10 + 5;
                        const int py = 10 + ty * 10 + 5;
                        EXPECT_EQ(other.getPixel(px, py), full.getPixel(px, py))
                            << frame << " flip " << flipX << flipY << " texel " << tx << "," << ty;
                    }
                }
            }
        }
    }
    cache.removeSpriteFramesFromFile("pixel-sheet");
    EXPECT_FALSE(cache.isSheetLoaded("pixel-sheet"));
}

// A window wider than 9:16 shows the design area whole between black bars; a node reaching past the
// design area's sides must not be drawn into them.
TEST(LetterboxPixels, NothingIsDrawnOutsideTheDesignArea) {
    AutoreleasePool pool;
    auto renderer = SdlRenderer::createOffscreen(200, 200);
    ASSERT_NE(renderer, nullptr);
    renderer->setClearColor({0, 0, 0, 255});
    Director* director = Director::getInstance();
    director->setFrameSize(renderer->getOutputSize());
    director->setDesignResolutionSize({100.0f, 200.0f}, ResolutionPolicy::ShowAll);
    Scene* scene = Scene::create();
    Sprite* wide = Sprite::create();
    wide->setTextureRect({0.0f, 0.0f, 300.0f, 200.0f});
    wide->setPosition(50.0f, 100.0f);
    scene->addChild(wide);
    director->runWithScene(scene);
    director->step(0.0f);
    director->drawScene(*renderer);
    Image frame;
    ASSERT_TRUE(renderer->readPixels(frame));
    // Show-all puts the 100-wide design area at x 50..150.
    for (int x : {0, 25, 49, 150, 175, 199}) {
        EXPECT_EQ(frame.getPixel(x, 100), (Color4B{0, 0, 0, 255})) << "bar pixel x " << x;
    }
    for (int x : {50, 100, 149}) {
        EXPECT_EQ(frame.getPixel(x, 100), (Color4B{255, 255, 255, 255})) << "design pixel x " << x;
    }
    Director::destroyInstance();
}

} // namespace
} // namespace engine

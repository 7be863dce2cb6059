// The walls must stand out against their theme's background: the pillar body, laid over the background
// as the play field shows it, differs clearly in colour from what it covers, wherever it stands.

#include "engine/io/FileUtils.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
// CIE76 colour distance; about 2 is the least an eye notices, 25 reads as a clearly different colour.
constexpr double kLeastDistance = 25.0;

struct Lab {
    double l, a, b;
};

double linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c > 0.04045 ? std::pow((c + 0.055) / 1.055, 2.4) : c / 12.92;
}

Lab toLab(engine::Color4B colour) {
    const double r = linear(colour.r), g = linear(colour.g), b = linear(colour.b);
    const double xyz[3] = {(0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.9505,
                           0.2126 * r + 0.7152 * g + 0.0722 * b,
                           (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.089};
    double f[3];
    for (int i = 0; i < 3; ++i)
        f[i] = xyz[i] > 0.008856 ? std::cbrt(xyz[i]) : 7.787 * xyz[i] + 16.0 / 116.0;
    return {116.0 * f[1] - 16.0, 500.0 * (f[0] - f[1]), 200.0 * (f[1] - f[2])};
}

double distance(const Lab& p, const Lab& q) {
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

// over drawn onto under with straight alpha, as the renderer blends a sprite.
engine::Color4B blend(engine::Color4B over, engine::Color4B under) {
    const auto mixed = [&](std::uint8_t o, std::uint8_t u) {
        return static_cast<std::uint8_t>(std::lround((o * over.a + u * (255 - over.a)) / 255.0));
    };
    return {mixed(over.r, under.r), mixed(over.g, under.g), mixed(over.b, under.b), 255};
}

// The screen's background in a theme slot: the far picture hung from the top, the near strip on the
// bottom edge, as the play field places them at the design size.
engine::Image background(int slot) {
    engine::Image screen;
    screen.initWithColor(kWidth, kHeight, {0, 0, 0, 255});
    engine::Image far, near;
    EXPECT_TRUE(far.initWithImageFile("bg/bg_index_" + std::to_string(slot) + ".png"));
    EXPECT_TRUE(near.initWithImageFile("bg/bg_index_" + std::to_string(slot) + "_0.png"));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            engine::Color4B pixel = blend(far.getPixel(x, y), screen.getPixel(x, y));
            pixel = blend(near.getPixel(x, y - (kHeight - near.getHeight())), pixel);
            screen.setPixel(x, y, pixel);
        }
    }
    return screen;
}

// The pillar body of a theme, cut from its sheet's page.
engine::Image pillar(const std::string& armature) {
    engine::Image body;
    const std::string plist = "wall/" + armature + "0.plist";
    auto& frames = engine::SpriteFrameCache::getInstance();
    EXPECT_TRUE(frames.addSpriteFramesWithFile(plist)) << plist;
    engine::SpriteFrame* frame = frames.getSpriteFrameByName(armature + "_0.png");
    EXPECT_NE(frame, nullptr) << armature;
    if (frame == nullptr) return body;
    EXPECT_FALSE(frame->isRotated()) << "the generator lays pillar bodies upright";
    engine::Image page;
    EXPECT_TRUE(page.initWithImageFile("wall/" + armature + "0.png"));
    const engine::Rect rect = frame->getRect();
    const int w = static_cast<int>(rect.size.width), h = static_cast<int>(rect.size.height);
    body.initWithColor(w, h, {0, 0, 0, 0});
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            body.setPixel(
                x, y,
                page.getPixel(static_cast<int>(rect.origin.x) + x, static_cast<int>(rect.origin.y) + y));
    }
    return body;
}

// Every second pixel in each direction is enough to judge a colour and keeps the test quick.
constexpr int kSampleStep = 2;

struct Sample {
    int x, y;
    Lab colour;
};

// The pillar's opaque pixels, sampled.
std::vector<Sample> opaquePixels(const engine::Image& body) {
    std::vector<Sample> samples;
    for (int y = 0; y < body.getHeight(); y += kSampleStep) {
        for (int x = 0; x < body.getWidth(); x += kSampleStep) {
            const engine::Color4B wall = body.getPixel(x, y);
            if (wall.a == 255) samples.push_back({x, y, toLab(wall)});
        }
    }
    return samples;
}

// The median colour distance between the pillar's opaque pixels and the background under them, with the
// pillar's top left corner at (left, top) in the screen (y down).
double medianDistance(const std::vector<Sample>& wall, const std::vector<Lab>& screen, int left, int top) {
    std::vector<double> distances;
    distances.reserve(wall.size());
    for (const Sample& s : wall) {
        const int x = left + s.x, y = top + s.y;
        if (y < 0 || y >= kHeight) continue;
        distances.push_back(
            distance(s.colour, screen[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)]));
    }
    if (distances.empty()) return 0.0;
    std::nth_element(distances.begin(), distances.begin() + distances.size() / 2, distances.end());
    return distances[distances.size() / 2];
}

class WallContrast : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SdlImageCodec::install();
        engine::FileUtils::getInstance().setAssetsRoot(
            (std::filesystem::path(SKYLARKEN_SOURCE_DIR) / "assets").string());
    }
    void TearDown() override {
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
    }
};

TEST_F(WallContrast, EveryThemesPillarsStandOutWhereverTheyStand) {
    // Theme slots in order: ice field, lava cave, bamboo forest, blossom.
    const std::array<const char*, 4> armatures = {"bingyuan", "rongdong", "zhulin", "yinghua"};
    for (int slot = 0; slot < static_cast<int>(armatures.size()); ++slot) {
        const engine::Image picture = background(slot);
        std::vector<Lab> screen;
        screen.reserve(static_cast<std::size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x)
                screen.push_back(toLab(picture.getPixel(x, y)));
        }
        const engine::Image body = pillar(armatures[slot]);
        ASSERT_FALSE(body.isEmpty()) << armatures[slot];
        const std::vector<Sample> wall = opaquePixels(body);
        // A lower half stands on the bottom edge, an upper one hangs from the top; both move across the
        // whole width as the course scrolls.
        double worst = 1e9;
        int worstX = 0;
        for (int left = 0; left + body.getWidth() <= kWidth; left += 60) {
            for (int top : {0, kHeight - body.getHeight()}) {
                const double median = medianDistance(wall, screen, left, top);
                if (median < worst) {
                    worst = median;
                    worstX = left;
                }
            }
        }
        EXPECT_GE(worst, kLeastDistance) << "theme slot " << slot << " (" << armatures[slot]
                                         << "): the pillar blends into the background at x " << worstX;
    }
}

} // namespace

#include "engine/render/SoftwareBlender.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

using engine::ClipRect;
using engine::Color4B;
using engine::SoftwareBlender;

// A picture of ARGB8888 words, rows packed.
struct Picture {
    int width, height;
    std::vector<std::uint32_t> words;
    Picture(int w, int h, std::uint32_t fill = 0)
        : width(w), height(h), words(static_cast<std::size_t>(w) * h, fill) {}
    SoftwareBlender::Pixels pixels() {
        return {reinterpret_cast<std::uint8_t*>(words.data()), width, height, width * 4};
    }
    std::uint32_t& at(int x, int y) { return words[static_cast<std::size_t>(y) * width + x]; }
};

int rowBlends = 0;
void countingRowBlend(std::uint8_t* out, const std::uint8_t* in, std::size_t count) {
    ++rowBlends;
    SoftwareBlender::blendPictureRowQuotients(out, in, count);
}

constexpr Color4B kPlain{255, 255, 255, 255};

TEST(SoftwareBlenderTest, ClearsAndBlendsFillsInsideTheClip) {
    Picture out(6, 4);
    SoftwareBlender blender(out.pixels(), &countingRowBlend);
    blender.clear({10, 20, 30, 255});
    EXPECT_EQ(out.at(5, 3), 0xFF0A141Eu);
    blender.clear({0, 0, 200, 255});
    // Half-covering red: 255 * 128 / 255 = 128 plus 200 * 127 / 255 = 99 of the blue left.
    blender.fill({-5, 1, 20, 2}, {0, 0, 4, 4}, {255, 0, 0, 128});
    EXPECT_EQ(out.at(0, 1), 0xFF800063u);
    EXPECT_EQ(out.at(3, 2), 0xFF800063u);
    EXPECT_EQ(out.at(4, 1), 0xFF0000C8u) << "outside the clip";
    EXPECT_EQ(out.at(0, 0), 0xFF0000C8u) << "outside the rectangle";
}

// 1:1: clipped to the picture and the clip; replaced as they are, blended by the platform's row blend,
// tinted with the generic arithmetic (each channel s * c / 255, premultiplied, then over).
TEST(SoftwareBlenderTest, OneToOneCopiesClipAndChooseTheirArithmetic) {
    Picture picture(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            picture.at(x, y) = 0x80000000u | static_cast<std::uint32_t>(200 << 16 | (x * 10 + y) << 8);
    }
    Picture out(8, 8, 0xFF000064u); // opaque, blue 100
    SoftwareBlender blender(out.pixels(), &countingRowBlend);
    blender.copy(picture.pixels(), {0, 0, 4, 4}, {-2, 6, 4, 4}, {0, 0, 8, 8}, SoftwareBlender::Mode::Replace,
                 kPlain);
    EXPECT_EQ(out.at(0, 6), picture.at(2, 0)) << "beyond the left: the picture's third column first";
    EXPECT_EQ(out.at(1, 7), picture.at(3, 1));
    EXPECT_EQ(out.at(2, 6), 0xFF000064u);

    rowBlends = 0;
    blender.copy(picture.pixels(), {0, 0, 4, 4}, {3, 0, 4, 4}, {0, 0, 5, 8}, SoftwareBlender::Mode::Blend,
                 kPlain);
    EXPECT_EQ(rowBlends, 4) << "one row blend a row";
    EXPECT_EQ(out.at(5, 0), 0xFF000064u) << "outside the clip";

    blender.copy(picture.pixels(), {0, 0, 4, 4}, {0, 0, 4, 4}, {0, 0, 8, 8}, SoftwareBlender::Mode::Blend,
                 {255, 255, 255, 254});
    // Alpha 128 * 254 / 255 = 127; red 200 * 127 / 255 = 99 over nothing; blue 100 * 128 / 255 = 50 kept;
    // alpha 127 + 128 * 255 / 255.
    EXPECT_EQ(out.at(0, 0) & 0xFFFF00FFu, 0xFF630032u);
}

// Scaled copies take the texel under each pixel's centre (16.16 steps); adding keeps the output's alpha
// and saturates; one crossing the output's edge is blended as 1:1 rows, one inside with the generic
// arithmetic.
TEST(SoftwareBlenderTest, ScaledCopiesSampleTexelCentres) {
    Picture picture(2, 1);
    picture.at(0, 0) = 0xFF0000FFu;
    picture.at(1, 0) = 0xFFFF0000u;
    Picture out(5, 1);
    SoftwareBlender blender(out.pixels(), &countingRowBlend);
    blender.copy(picture.pixels(), {0, 0, 2, 1}, {0, 0, 5, 1}, {0, 0, 5, 1}, SoftwareBlender::Mode::Replace,
                 kPlain);
    const std::uint32_t expected[5] = {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFFFF0000u, 0xFFFF0000u};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(out.at(x, 0), expected[x]) << x;

    blender.clear({0, 250, 0, 100});
    blender.copy(picture.pixels(), {0, 0, 2, 1}, {0, 0, 5, 1}, {0, 0, 5, 1}, SoftwareBlender::Mode::Add,
                 {255, 255, 255, 51});
    // Blue 255 * 51 / 255 = 51 added; green 250 kept; alpha 100 kept.
    EXPECT_EQ(out.at(0, 0), 0x6400FA33u);

    rowBlends = 0;
    blender.copy(picture.pixels(), {0, 0, 2, 1}, {0, 0, 4, 1}, {0, 0, 5, 1}, SoftwareBlender::Mode::Blend,
                 kPlain);
    EXPECT_EQ(rowBlends, 0) << "inside the output";
    blender.copy(picture.pixels(), {0, 0, 2, 1}, {2, 0, 4, 1}, {0, 0, 5, 1}, SoftwareBlender::Mode::Blend,
                 kPlain);
    EXPECT_EQ(rowBlends, 1) << "beyond the right";
    EXPECT_EQ(out.at(2, 0), 0xFF0000FFu);
    EXPECT_EQ(out.at(4, 0), 0xFFFF0000u);
}

} // namespace

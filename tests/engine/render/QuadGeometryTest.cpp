#include "engine/render/QuadGeometry.h"

#include <gtest/gtest.h>

namespace {

using engine::ClipRect;
using engine::Color4B;
using engine::QuadGeometry;
using engine::Vertex;

constexpr Color4B kWhite{255, 255, 255, 255};

// Corners lower left, lower right, upper right, upper left (y down), texture coordinates given per corner.
void quad(Vertex (&q)[4], float x0, float y0, float x1, float y1, const float (&uv)[8],
          Color4B color = kWhite) {
    q[0] = {x0, y1, uv[0], uv[1], color};
    q[1] = {x1, y1, uv[2], uv[3], color};
    q[2] = {x1, y0, uv[4], uv[5], color};
    q[3] = {x0, y0, uv[6], uv[7], color};
}
constexpr float kUpright[8] = {0, 1, 1, 1, 1, 0, 0, 0};

TEST(QuadGeometryTest, RectBoundsOnlyForAnAxisAlignedQuadOfOneColour) {
    Vertex q[4];
    QuadGeometry::Bounds b{};
    quad(q, 2, 3, 12, 9, kUpright);
    ASSERT_TRUE(QuadGeometry::findRectBounds(q, b));
    EXPECT_EQ(b.left, 2);
    EXPECT_EQ(b.right, 12);
    EXPECT_EQ(b.top, 3);
    EXPECT_EQ(b.bottom, 9);
    EXPECT_EQ(b.uMax, 1);
    q[2].color = {255, 255, 255, 254};
    EXPECT_FALSE(QuadGeometry::findRectBounds(q, b)) << "corners of two colours";
    quad(q, 2, 3, 12, 9, kUpright);
    q[1].x = 11.5f;
    EXPECT_FALSE(QuadGeometry::findRectBounds(q, b)) << "a corner off the rectangle";
}

// The eight ways a picture sits in a rectangle: upright is no turned copy; a mirror flips its axis; a
// quarter turn swaps the destination's sides and turns about a point half its height from the corner.
TEST(QuadGeometryTest, TurnedCopiesFindHowThePictureSits) {
    struct Row {
        const char* what;
        float uv[8];
        bool found, quarterTurn, mirrorX, mirrorY;
    };
    const Row rows[] = {
        {"upright", {0, 1, 1, 1, 1, 0, 0, 0}, false, false, false, false},
        {"mirrored across", {1, 1, 0, 1, 0, 0, 1, 0}, true, false, true, false},
        {"upside down", {0, 0, 1, 0, 1, 1, 0, 1}, true, false, false, true},
        {"half a turn", {1, 0, 0, 0, 0, 1, 1, 1}, true, false, true, true},
        {"a quarter turn clockwise", {1, 1, 1, 0, 0, 0, 0, 1}, true, true, false, false},
    };
    for (const Row& row : rows) {
        Vertex q[4];
        quad(q, 10, 20, 40, 30, row.uv);
        QuadGeometry::TurnedCopy copy{};
        ASSERT_EQ(QuadGeometry::findTurnedCopy(q, 64, 32, copy), row.found) << row.what;
        if (!row.found) continue;
        EXPECT_EQ(copy.quarterTurn, row.quarterTurn) << row.what;
        EXPECT_EQ(copy.mirrorX, row.mirrorX) << row.what;
        EXPECT_EQ(copy.mirrorY, row.mirrorY) << row.what;
        EXPECT_EQ(copy.source.w, 64) << row.what;
        EXPECT_EQ(copy.source.h, 32) << row.what;
        EXPECT_EQ(copy.w, row.quarterTurn ? 10 : 30) << row.what;
        EXPECT_EQ(copy.h, row.quarterTurn ? 30 : 10) << row.what;
        EXPECT_EQ(copy.centreY, copy.h / 2) << row.what;
    }
}

TEST(QuadGeometryTest, UprightCopiesTruncateTexelsAndCorners) {
    Vertex q[4];
    const float part[8] = {0.1f, 0.9f, 0.6f, 0.9f, 0.6f, 0.25f, 0.1f, 0.25f};
    quad(q, 3.7f, 2.2f, 20.9f, 11.5f, part);
    ClipRect source;
    ClipRect destination;
    ASSERT_TRUE(QuadGeometry::findUprightCopy(q, 100, 40, source, destination));
    EXPECT_EQ(source.x, 10);
    EXPECT_EQ(source.y, 10);
    EXPECT_EQ(source.w, 50);
    EXPECT_EQ(source.h, 26);
    EXPECT_EQ(destination.x, 3);
    EXPECT_EQ(destination.y, 2);
    EXPECT_EQ(destination.w, 17); // 17.2 wide
    EXPECT_EQ(destination.h, 9);
    const float beyond[8] = {0, 1.5f, 1, 1.5f, 1, 0, 0, 0};
    quad(q, 0, 0, 10, 10, beyond);
    EXPECT_FALSE(QuadGeometry::findUprightCopy(q, 100, 40, source, destination)) << "texture repeated";
}

TEST(QuadGeometryTest, FilledRectsAreAtLeastOnePixel) {
    Vertex q[4];
    quad(q, 4.5f, 2, 4.9f, 8.75f, kUpright, {10, 20, 30, 128});
    QuadGeometry::Bounds b{};
    ASSERT_TRUE(QuadGeometry::findRectBounds(q, b));
    ClipRect filled;
    ASSERT_TRUE(QuadGeometry::findFilledRect(q, b, filled));
    EXPECT_EQ(filled.x, 4);
    EXPECT_EQ(filled.w, 1);
    EXPECT_EQ(filled.h, 6);
}

// A ten-thousandth of a pixel off square is square; a hair below a texel edge is just past it, a quarter of
// a texel inside one stays.
TEST(QuadGeometryTest, SnapsCornersToTheBoundsAndCoordinatesPastTexelEdges) {
    Vertex q[4];
    quad(q, 0, 0, 10, 10, kUpright);
    q[1].x = 10.0001f;
    q[2].x = 9.9999f;
    QuadGeometry::Bounds b{0, 10.0001f, 0, 10, 0, 0, 0, 0};
    QuadGeometry::snapToBounds(q, b);
    EXPECT_EQ(q[2].x, 0.0f + 10.0001f);
    QuadGeometry::Bounds found{};
    EXPECT_TRUE(QuadGeometry::findRectBounds(q, found));

    quad(q, 0, 0, 10, 10, kUpright);
    q[0].u = 4.0f / 196.0f - 1e-6f; // a hair below texel 4's left edge
    q[1].u = 0.5f + 0.25f / 196.0f;
    QuadGeometry::snapToTexels(q, 196, 2);
    EXPECT_GE(q[0].u * 196.0f, 4.0f);
    EXPECT_LT(q[0].u * 196.0f, 4.01f);
    EXPECT_EQ(q[1].u, 0.5f + 0.25f / 196.0f);
    EXPECT_EQ(q[3].u, 0.0f) << "the texture's own edge stays";
}

} // namespace

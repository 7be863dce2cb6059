/*
 * Checks transforms and rectangles on small numbers that can be worked out by hand. Results that
 * pass through a rotation are compared with a tolerance.
 */
#include "engine/base/AffineTransform.h"
#include "engine/base/Rect.h"

#include <gtest/gtest.h>

namespace {

using engine::AffineTransform;
using engine::Point;
using engine::Rect;

TEST(AffineTransformTest, RotationIsClockwiseInDegrees) {
    Point p = AffineTransform::rotationDegreesClockwise(90).apply(Point{1, 0});
    EXPECT_TRUE(p.fuzzyEquals({0, -1}, 1e-5f)) << p.x << "," << p.y;
}

TEST(AffineTransformTest, ConcatAppliesLeftThenRight) {
    // The order shows in the result: scaling first gives (2, 3) and then (12, 23), while moving
    // first would give (22, 63).
    auto t = AffineTransform::scale(2, 3).concat(AffineTransform::translation(10, 20));
    EXPECT_TRUE(t.apply(Point{1, 1}).fuzzyEquals({12, 23}, 1e-5f));
}

TEST(AffineTransformTest, InvertUndoesTransform) {
    auto t = AffineTransform::rotationDegreesClockwise(30)
                 .concat(AffineTransform::scale(2, 0.5f))
                 .concat(AffineTransform::translation(-7, 4));
    Point p{3, -9};
    EXPECT_TRUE(t.invert().apply(t.apply(p)).fuzzyEquals(p, 1e-4f));
}

TEST(AffineTransformTest, SingularTransformInvertsToIdentity) {
    // A scale of 0 flattens x, so no inverse exists; the caller gets the identity instead.
    EXPECT_EQ(AffineTransform::scale(0, 1).invert(), AffineTransform::identity());
}

TEST(AffineTransformTest, RectMapsToBoundingBoxOfCorners) {
    // A clockwise quarter turn takes (x, y) to (y, -x), so the corner (4, 2) lands on (2, -4) and
    // width and height swap.
    Rect r = AffineTransform::rotationDegreesClockwise(90).apply(Rect{0, 0, 4, 2});
    EXPECT_NEAR(r.getMinX(), 0, 1e-5f);
    EXPECT_NEAR(r.getMaxX(), 2, 1e-5f);
    EXPECT_NEAR(r.getMinY(), -4, 1e-5f);
    EXPECT_NEAR(r.getMaxY(), 0, 1e-5f);
}

TEST(RectTest, ContainsAndIntersectIncludeEdges) {
    Rect a{0, 0, 10, 10};
    EXPECT_TRUE(a.containsPoint({10, 10}));
    EXPECT_FALSE(a.containsPoint({10.01f, 5}));
    EXPECT_TRUE(a.intersectsRect({10, 0, 5, 5}));
    EXPECT_FALSE(a.intersectsRect({10.5f, 0, 5, 5}));
}

TEST(RectTest, UnionIgnoresTheEmptyRect) {
    Rect a{5, 5, 2, 2};
    // Were the empty rect counted as a point at the origin, the result would stretch to (0, 0, 7,
    // 7), as in the next check.
    EXPECT_EQ(Rect{}.unionWithRect(a), a);
    EXPECT_EQ(a.unionWithRect(Rect{0, 0, 1, 1}), (Rect{0, 0, 7, 7}));
}

} // namespace

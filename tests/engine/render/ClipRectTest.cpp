/*
 * Runs ClipRect::covering on a table of frames, with or without an outer clip, and compares the
 * four fields of the result with whole-pixel values worked out by hand.
 */
#include "engine/render/ClipRect.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using engine::ClipRect;
using engine::Rect;

// outer counts only when nested is true. In the fractional row, 10.5 to 39.5 touches pixels 10 up
// to 40, so the width is 30, not 29.
struct Row {
    const char* what;
    Rect frame;
    bool nested;
    ClipRect outer;
    ClipRect expected;
};

// Lets GoogleTest print the row's description instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.what;
}

class ClipRectTest : public testing::TestWithParam<Row> {};

TEST_P(ClipRectTest, CoversTheTouchedPixelsInsideTheOuterClip) {
    const Row& row = GetParam();
    const ClipRect got = ClipRect::covering(row.frame, row.nested ? &row.outer : nullptr);
    EXPECT_EQ(got.x, row.expected.x);
    EXPECT_EQ(got.y, row.expected.y);
    EXPECT_EQ(got.w, row.expected.w);
    EXPECT_EQ(got.h, row.expected.h);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ClipRectTest,
    testing::Values(
        Row{"whole pixels", Rect(10, 20, 30, 40), false, {}, {10, 20, 30, 40}},
        Row{"fractional edges widen to every touched pixel",
            Rect(10.5f, 20.25f, 29.0f, 39.5f),
            false,
            {},
            {10, 20, 30, 40}},
        Row{"inside another: the overlap", Rect(0, 0, 100, 100), true, {50, 60, 100, 100}, {50, 60, 50, 40}},
        Row{"apart from the outer clip: empty, not negative",
            Rect(0, 0, 10, 10),
            true,
            {50, 50, 10, 10},
            {50, 50, 0, 0}}));

} // namespace

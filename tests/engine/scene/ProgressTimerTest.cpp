/*
 * Checks the visible part of a progress bar as a pure calculation, then the range of the
 * percentage on a real timer node. The region is a fraction of the bar, from 0 to 1 on each axis.
 */
#include "engine/scene/ProgressTimer.h"

#include "../EngineTest.h"

#include <cmath>
#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(ProgressTimerTest, BarRegion) {
    // The rate picks the axes that shrink; an axis with rate 0 stays full. The midpoint says where
    // the remainder goes: at 25 percent the width is 0.25, and with midpoint x 1 the origin is
    // 0.75 of the way across. At 50 percent from the centre half the gap lies on each side, hence
    // 0.25.
    const struct {
        const char* name;
        float percentage;
        Point midpoint, rate;
        Rect expected;
    } cases[] = {
        {"fills from the left", 30, {0, 1}, {1, 0}, {0, 0, 0.3f, 1}},
        {"full", 100, {0, 1}, {1, 0}, {0, 0, 1, 1}},
        {"empty", 0, {0, 1}, {1, 0}, {0, 0, 0, 1}},
        {"from the right", 25, {1, 0.5f}, {1, 0}, {0.75f, 0, 0.25f, 1}},
        {"from the centre", 50, {0.5f, 0.5f}, {1, 0}, {0.25f, 0, 0.5f, 1}},
        {"upwards", 40, {0.5f, 0}, {0, 1}, {0, 0, 1, 0.4f}},
        {"both axes", 50, {0.5f, 0.5f}, {1, 1}, {0.25f, 0.25f, 0.5f, 0.5f}},
        {"over 100 clamps", 250, {0, 1}, {1, 0}, {0, 0, 1, 1}},
        {"negative clamps", -5, {0, 1}, {1, 0}, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        const Rect r = ProgressTimer::barRegion(c.percentage, c.midpoint, c.rate);
        EXPECT_NEAR(r.origin.x, c.expected.origin.x, 1e-6f) << c.name;
        EXPECT_NEAR(r.origin.y, c.expected.origin.y, 1e-6f) << c.name;
        EXPECT_NEAR(r.size.width, c.expected.size.width, 1e-6f) << c.name;
        EXPECT_NEAR(r.size.height, c.expected.size.height, 1e-6f) << c.name;
    }
}

class ProgressTimerNodeTest : public enginetest::EngineTest {};

TEST_F(ProgressTimerNodeTest, PercentageIsKeptWithinRange) {
    Sprite* bar = Sprite::create();
    // Gives the sprite a size without a texture; the timer takes its content size from it.
    bar->setTextureRect({0, 0, 200, 20});
    ProgressTimer* timer = ProgressTimer::create(bar);
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->getContentSize(), Size(200, 20));
    // NaN fails every ordered comparison, so a plain clamp could let it through; it has to end up
    // as 0.
    const struct {
        float in, out;
    } cases[] = {{50, 50}, {-1, 0}, {100.5f, 100}, {1e30f, 100}, {std::nanf(""), 0}};
    for (const auto& c : cases) {
        timer->setPercentage(c.in);
        EXPECT_EQ(timer->getPercentage(), c.out) << c.in;
    }
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
}

} // namespace
} // namespace engine

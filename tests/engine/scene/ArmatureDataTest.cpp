/*
 * Checks the arithmetic on armature poses: sampling a bone between key frames, turning a pose into
 * a transform and combining two poses. The sampling tests share one two-frame bone and differ in
 * whether its first key frame tweens.
 */
#include "engine/scene/ArmatureData.h"

#include <gtest/gtest.h>
#include <numbers>

namespace engine {
namespace {

// Key frames at 0 and 10, the first with default pose and colour. The flag goes on the first
// because the earlier frame of a pair decides whether the gap is blended.
MovementBoneData twoKeyFrames(bool tween) {
    MovementBoneData bone;
    FrameData first;
    first.frameIndex = 0;
    first.tween = tween;
    FrameData second;
    second.frameIndex = 10;
    second.displayIndex = -1;
    second.pose = {20.0f, -10.0f, 2.0f, 0.5f, 0.4f, -0.4f, 6};
    second.color = {255, 0, 55, 0};
    bone.frames = {first, second};
    return bone;
}

TEST(ArmatureDataTest, SampleBlendsLinearlyBetweenTweenedKeyFrames) {
    const MovementBoneData bone = twoKeyFrames(true);
    const struct {
        float frame;
        float x, y, scaleX, skewX;
        int z;
        std::uint8_t alpha;
        int displayIndex;
    } cases[] = {
        {-3.0f, 0, 0, 1, 0, 0, 255, 0},           {0.0f, 0, 0, 1, 0, 0, 255, 0},
        {2.5f, 5, -2.5f, 1.25f, 0.1f, 2, 191, 0}, {5.0f, 10, -5, 1.5f, 0.2f, 3, 128, 0},
        {10.0f, 20, -10, 2, 0.4f, 6, 0, -1},      {15.0f, 20, -10, 2, 0.4f, 6, 0, -1},
    };
    // At 2.5 a quarter of the way is done: x is 5, z is 1.5 rounded to 2, and alpha is 191.25
    // rounded to 191. The display index is not blended and stays 0 until frame 10. Outside the key
    // frames the nearest one holds.
    for (const auto& c : cases) {
        const FrameData f = bone.sample(c.frame);
        EXPECT_FLOAT_EQ(f.pose.x, c.x) << c.frame;
        EXPECT_FLOAT_EQ(f.pose.y, c.y) << c.frame;
        EXPECT_FLOAT_EQ(f.pose.scaleX, c.scaleX) << c.frame;
        EXPECT_FLOAT_EQ(f.pose.skewX, c.skewX) << c.frame;
        EXPECT_FLOAT_EQ(f.pose.skewY, -c.skewX) << c.frame;
        EXPECT_EQ(f.pose.z, c.z) << c.frame;
        EXPECT_EQ(f.color.a, c.alpha) << c.frame;
        EXPECT_EQ(f.displayIndex, c.displayIndex) << c.frame;
    }
}

TEST(ArmatureDataTest, SampleHoldsAKeyFrameThatDoesNotTween) {
    const MovementBoneData bone = twoKeyFrames(false);
    EXPECT_EQ(bone.sample(9.9f).pose.x, 0.0f);
    EXPECT_EQ(bone.sample(10.0f).pose.x, 20.0f);
    // A bone without key frames samples to a default frame.
    EXPECT_EQ(MovementBoneData{}.sample(3.0f).displayIndex, 0);
}

TEST(ArmatureDataTest, PoseTransformTurnsClockwiseForOppositeSkews) {
    const float quarter = std::numbers::pi_v<float> / 2;
    const BonePose pose{10.0f, 5.0f, 2.0f, 2.0f, quarter, -quarter, 0};
    const Point p = pose.toTransform().apply(Point(1, 0));
    // (1, 0) scaled by 2 and turned a quarter clockwise is (0, -2), then moved by (10, 5).
    EXPECT_NEAR(p.x, 10.0f, 1e-5f);
    EXPECT_NEAR(p.y, 3.0f, 1e-5f);
    // Positions, skews and z add up while scales multiply: scaleY is 2 * 3 = 6.
    const BonePose combined = pose.combinedWith({1.0f, 1.0f, 0.5f, 3.0f, 0.1f, 0.2f, 4});
    EXPECT_FLOAT_EQ(combined.x, 11.0f);
    EXPECT_FLOAT_EQ(combined.scaleX, 1.0f);
    EXPECT_FLOAT_EQ(combined.scaleY, 6.0f);
    EXPECT_FLOAT_EQ(combined.skewY, -quarter + 0.2f);
    EXPECT_EQ(combined.z, 4);
}

} // namespace
} // namespace engine

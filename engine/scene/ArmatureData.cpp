/*
 * Turns stored animation data into poses. sample() finds the two key frames around a position and
 * blends them, combinedWith() adds such a pose to a setup pose, and toTransform() makes a matrix
 * of a pose; getBone() picks the track to sample by name.
 */
#include "engine/scene/ArmatureData.h"

#include <algorithm>
#include <cmath>

namespace engine {

// For scale 1, skewX of pi/2 and skewY of -pi/2, the x axis maps to (0, -1), a clockwise quarter
// turn.
AffineTransform BonePose::toTransform() const {
    AffineTransform t;
    t.a = scaleX * std::cos(skewY);
    t.b = scaleX * std::sin(skewY);
    t.c = scaleY * std::sin(skewX);
    t.d = scaleY * std::cos(skewX);
    t.tx = x;
    t.ty = y;
    return t;
}

BonePose BonePose::combinedWith(const BonePose& frame) const {
    return {
        x + frame.x,         y + frame.y, scaleX * frame.scaleX, scaleY * frame.scaleY, skewX + frame.skewX,
        skewY + frame.skewY, z + frame.z};
}

namespace {

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

std::uint8_t lerpChannel(std::uint8_t a, std::uint8_t b, float t) {
    // Since t lies between 0 and 1, the result stays within the channel range; 0 to 255 at 0.5
    // gives 127.5, rounded to 128.
    return static_cast<std::uint8_t>(std::lround(lerp(a, b, t)));
}

} // namespace

FrameData MovementBoneData::sample(float frame) const {
    if (frames.empty()) return {};
    // The first key frame after the position.
    const auto next = std::upper_bound(frames.begin(), frames.end(), frame, [](float f, const FrameData& k) {
        return f < static_cast<float>(k.frameIndex);
    });
    if (next == frames.begin()) return frames.front();
    if (next == frames.end()) return frames.back();
    const FrameData& from = *(next - 1);
    const FrameData& to = *next;
    if (!from.tween || to.frameIndex <= from.frameIndex) return from;
    // Key frames 10 and 20 at position 15 give t = 0.5.
    const float t =
        (frame - static_cast<float>(from.frameIndex)) / static_cast<float>(to.frameIndex - from.frameIndex);
    FrameData out = from;
    out.pose.x = lerp(from.pose.x, to.pose.x, t);
    out.pose.y = lerp(from.pose.y, to.pose.y, t);
    out.pose.scaleX = lerp(from.pose.scaleX, to.pose.scaleX, t);
    out.pose.scaleY = lerp(from.pose.scaleY, to.pose.scaleY, t);
    out.pose.skewX = lerp(from.pose.skewX, to.pose.skewX, t);
    out.pose.skewY = lerp(from.pose.skewY, to.pose.skewY, t);
    out.pose.z = static_cast<int>(
        std::lround(lerp(static_cast<float>(from.pose.z), static_cast<float>(to.pose.z), t)));
    out.color = {lerpChannel(from.color.r, to.color.r, t), lerpChannel(from.color.g, to.color.g, t),
                 lerpChannel(from.color.b, to.color.b, t), lerpChannel(from.color.a, to.color.a, t)};
    return out;
}

const MovementBoneData* MovementData::getBone(const std::string& boneName) const {
    for (const auto& bone : bones) {
        if (bone.name == boneName) return &bone;
    }
    return nullptr;
}

} // namespace engine

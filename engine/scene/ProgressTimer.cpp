/*
 * Draws a cut-out of a sprite whose extent follows a percentage. The setters bring their input
 * into range, a static function turns percentage, midpoint and change rate into a rectangle of
 * fractions, and drawing applies that rectangle to both the node's area and the texture. The
 * sprite is held as a source of picture, colour and blend mode and is not added as a child.
 */
#include "engine/scene/ProgressTimer.h"

#include "engine/render/TexturedQuad.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float clamp01(float v) {
    // std::clamp would let NaN through, since its comparisons with NaN are false.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

std::uint8_t multiply(std::uint8_t a, std::uint8_t b) {
    // Adding 127 rounds to the nearest value, and 255 leaves the other factor unchanged: 255 and
    // 77 give 77.
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

} // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new ProgressTimer();
    return finishCreate(timer, timer->initWithSprite(sprite));
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!sprite) return false;
    setAnchorPoint({0.5f, 0.5f});
    setSprite(sprite);
    return true;
}

Rect ProgressTimer::barRegion(float percentage, const Point& midpoint, const Point& changeRate) {
    const float alpha = clamp01(percentage / 100.0f);
    const Point mid(clamp01(midpoint.x), clamp01(midpoint.y));
    const Point rate(clamp01(changeRate.x), clamp01(changeRate.y));
    const Point shown((1.0f - rate.x) + rate.x * alpha, (1.0f - rate.y) + rate.y * alpha);
    // At 25 percent with rate 1, midpoint 0.5 shows 0.375 to 0.625, and midpoint 0 shows 0 to
    // 0.25. With rate 0 the whole axis shows, whatever the midpoint.
    const Point low(mid.x - shown.x * mid.x, mid.y - shown.y * mid.y);
    return {low, Size(shown.x, shown.y)};
}

void ProgressTimer::setSprite(Sprite* sprite) {
    // Null keeps the current sprite, and setting the same sprite again does not refresh the
    // content size.
    if (!sprite || sprite == sprite_.get()) return;
    sprite_ = sprite;
    setContentSize(sprite->getContentSize());
}

void ProgressTimer::setMidpoint(const Point& midpoint) {
    midpoint_ = {clamp01(midpoint.x), clamp01(midpoint.y)};
}

void ProgressTimer::setBarChangeRate(const Point& rate) {
    changeRate_ = {clamp01(rate.x), clamp01(rate.y)};
}

void ProgressTimer::setPercentage(float percentage) {
    percentage_ = std::isnan(percentage) ? 0.0f : std::clamp(percentage, 0.0f, 100.0f);
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& transform, const Color4B& displayed) {
    if (!sprite_ || displayed.a == 0) return;
    const Rect part = barRegion(percentage_, midpoint_, changeRate_);
    if (part.size.width <= 0.0f || part.size.height <= 0.0f) return;
    const Size& size = getContentSize();
    const Rect target(part.origin.x * size.width, part.origin.y * size.height, part.size.width * size.width,
                      part.size.height * size.height);
    const Color3B& tint = sprite_->getColor();
    const Color4B color(multiply(displayed.r, tint.r), multiply(displayed.g, tint.g),
                        multiply(displayed.b, tint.b), multiply(displayed.a, sprite_->getOpacity()));
    Vertex quad[4];
    // The same fractions select the target and the part of the picture, so the picture is
    // uncovered rather than squeezed.
    TexturedQuad(sprite_->getTexture(), sprite_->getTextureRect(), sprite_->isTextureRectRotated())
        .fill(quad, transform, target, part, color);
    renderer.drawQuad(sprite_->getTexture(), quad, sprite_->getBlendMode());
}

} // namespace engine

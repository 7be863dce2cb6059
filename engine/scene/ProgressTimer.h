#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

// Shows part of a sprite as a progress bar. The shown part is a rectangle of the sprite, in fractions
// of its size: on each axis a fraction (1 - rate) + rate x percentage / 100 of the sprite shows, spread
// around the midpoint in proportion to where the midpoint lies (midpoint (0, y) grows from the left edge,
// (1, y) from the right, (0.5, y) from the centre both ways). Midpoint (0, 1) with change rate (1, 0)
// fills from the left and always shows the full height.
//
// The percentage is kept within 0..100 (a value that is not a number counts as 0). The content size is
// the sprite's; the anchor the centre. Colour and opacity multiply the sprite's own.
class ProgressTimer : public Node {
public:
    enum class Type { Bar };

    // nullptr when sprite is null.
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    // The shown rectangle in fractions of the sprite (origin lower left).
    static Rect barRegion(float percentage, const Point& midpoint, const Point& changeRate);

    Sprite* getSprite() const { return sprite_.get(); }
    void setSprite(Sprite* sprite);
    Type getType() const { return Type::Bar; }
    void setType(Type) {}
    const Point& getMidpoint() const { return midpoint_; }
    void setMidpoint(const Point& midpoint);
    const Point& getBarChangeRate() const { return changeRate_; }
    void setBarChangeRate(const Point& rate);
    float getPercentage() const { return percentage_; }
    void setPercentage(float percentage);

    void draw(Renderer& renderer, const AffineTransform& transform, const Color4B& displayed) override;

protected:
    ProgressTimer() = default;

private:
    RefPtr<Sprite> sprite_;
    Point midpoint_{0.5f, 0.5f};
    Point changeRate_{1.0f, 1.0f};
    float percentage_ = 0.0f;
};

} // namespace engine

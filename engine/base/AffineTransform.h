#pragma once

#include "engine/base/Point.h"
#include "engine/base/Rect.h"

namespace engine {

// 2D affine transform mapping (x, y) to (a x + c y + tx, b x + d y + ty).
struct AffineTransform {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
    float tx = 0.0f, ty = 0.0f;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform translation(float x, float y);
    static AffineTransform scale(float sx, float sy);
    // Clockwise rotation in degrees, the engine's convention for node rotation.
    static AffineTransform rotationDegreesClockwise(float degrees);

    Point apply(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Bounding box of the transformed rectangle's four corners.
    Rect apply(const Rect& r) const;
    // this followed by then: then.apply(this.apply(p)).
    AffineTransform concat(const AffineTransform& then) const;
    // The identity when the transform is singular (a node scaled to zero): such a node takes no touches.
    AffineTransform invert() const;
    bool operator==(const AffineTransform& o) const = default;
};

} // namespace engine

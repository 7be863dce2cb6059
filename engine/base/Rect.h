#pragma once

#include "engine/base/Point.h"
#include "engine/base/Size.h"

namespace engine {

// An axis-aligned rectangle: origin is its lower-left corner (or upper-left where a texture call says so).
struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Point& o, const Size& s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }
    constexpr bool operator==(const Rect& o) const = default;

    // Edges count as inside, so a point on the border of two touching rectangles is in both.
    bool containsPoint(const Point& p) const;
    bool intersectsRect(const Rect& r) const;
    // The smallest rectangle holding both; an empty rectangle (zero size at the origin) adds nothing.
    Rect unionWithRect(const Rect& r) const;
    bool isEmpty() const { return size.width <= 0.0f || size.height <= 0.0f; }
};

} // namespace engine

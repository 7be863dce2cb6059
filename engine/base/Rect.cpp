/*
 * Answers containment, overlap and union questions from the rectangles' minimum and maximum edges.
 */
#include "engine/base/Rect.h"

#include <algorithm>

namespace engine {

bool Rect::containsPoint(const Point& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& r) const {
    // Rectangles miss each other only if one ends before the other starts on some axis. The
    // comparisons are strict, so x ranges 0..10 and 10..20 still meet.
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
             r.getMaxY() < getMinY());
}

Rect Rect::unionWithRect(const Rect& r) const {
    if (size.width == 0.0f && size.height == 0.0f && origin == Point{}) return r;
    if (r.size.width == 0.0f && r.size.height == 0.0f && r.origin == Point{}) return *this;
    float minX = std::min(getMinX(), r.getMinX());
    float minY = std::min(getMinY(), r.getMinY());
    float maxX = std::max(getMaxX(), r.getMaxX());
    float maxY = std::max(getMaxY(), r.getMaxY());
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace engine

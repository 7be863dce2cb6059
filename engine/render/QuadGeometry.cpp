/*
 * Recognises which simple shape four vertices form and gives the rectangles needed to fill or copy
 * it directly. The finders answer false at the first vertex that does not fit. Both copy finders
 * start from findRectBounds, while findFilledRect and snapToBounds measure against bounds the
 * caller passes in. The snapping methods change vertices in place, so they help a finder only when
 * they run before it. Nothing is kept between calls.
 */
#include "engine/render/QuadGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool QuadGeometry::findRectBounds(const Vertex (&q)[4], Bounds& out) {
    Bounds b{q[0].x, q[0].x, q[0].y, q[0].y, q[0].u, q[0].u, q[0].v, q[0].v};
    for (const Vertex& v : q) {
        b.left = std::min(b.left, v.x);
        b.right = std::max(b.right, v.x);
        b.top = std::min(b.top, v.y);
        b.bottom = std::max(b.bottom, v.y);
        b.uMin = std::min(b.uMin, v.u);
        b.uMax = std::max(b.uMax, v.u);
        b.vMin = std::min(b.vMin, v.v);
        b.vMax = std::max(b.vMax, v.v);
    }
    for (const Vertex& v : q) {
        // Exact comparison works because the bounds are copies of the vertices' own values; a
        // corner 0.0001 off fails here unless snapToBounds has moved it first.
        const bool onCorner = (v.x == b.left || v.x == b.right) && (v.y == b.top || v.y == b.bottom);
        if (!onCorner || !(v.color == q[0].color)) return false;
    }
    out = b;
    return true;
}

bool QuadGeometry::findTurnedCopy(const Vertex (&q)[4], int textureWidth, int textureHeight,
                                  TurnedCopy& out) {
    Bounds bounds;
    if (!findRectBounds(q, bounds)) return false;
    const auto [left, right, top, bottom, uMin, uMax, vMin, vMax] = bounds;
    // The eight ways a picture can sit in an axis-aligned rectangle: turned 0 or 90 degrees clockwise,
    // then mirrored or not on each axis. Find the one these texture coordinates describe.
    for (int turned = 0; turned < 2; ++turned) {
        for (int flip = 0; flip < 4; ++flip) {
            bool matches = true;
            for (const Vertex& v : q) {
                const float sx = v.x == left ? 0.0f : 1.0f;
                const float sy = v.y == top ? 0.0f : 1.0f;
                // ix and iy are the place in the picture shown at this corner. Turned and
                // unmirrored, the upper left corner (sx 0, sy 0) gives ix 0 and iy 1: the
                // picture's lower left, which a clockwise quarter turn brings there. The flips act
                // on the picture's own axes, hence before the turn.
                float ix = turned != 0 ? sy : sx;
                float iy = turned != 0 ? 1.0f - sx : sy;
                if ((flip & 1) != 0) ix = 1.0f - ix;
                if ((flip & 2) != 0) iy = 1.0f - iy;
                const float u = uMin + ix * (uMax - uMin);
                const float vv = vMin + iy * (vMax - vMin);
                if (std::fabs(u - v.u) > 1e-6f || std::fabs(vv - v.v) > 1e-6f) {
                    matches = false;
                    break;
                }
            }
            if (!matches) continue;
            // Tried first, so coordinates that fit several candidates, such as one texel stretched
            // over all four corners, count as upright.
            if (turned == 0 && flip == 0) return false; // upright
            const auto width = static_cast<float>(textureWidth);
            const auto height = static_cast<float>(textureHeight);
            const ClipRect source{static_cast<int>(std::lround(uMin * width)),
                                  static_cast<int>(std::lround(vMin * height)),
                                  static_cast<int>(std::lround((uMax - uMin) * width)),
                                  static_cast<int>(std::lround((vMax - vMin) * height))};
            // A quarter turn swaps the destination's sides. Turning it a quarter clockwise about a point
            // half its height from its upper left corner lands it exactly on the quad; about its centre it
            // would land half a pixel off whenever the two sides differ by an odd number.
            const float w = turned != 0 ? bottom - top : right - left;
            const float h = turned != 0 ? right - left : bottom - top;
            // For a quad 100 wide and 40 tall at (10, 20), a quarter turn gives w 40, h 100 and
            // the centre (50, 50), so the pivot is (60, 70). The 40 x 100 rectangle turned about
            // it covers x 10 to 110 and y 20 to 60, the quad itself.
            out = {source,
                   left,
                   top,
                   w,
                   h,
                   turned != 0 ? h * 0.5f : w * 0.5f,
                   h * 0.5f,
                   turned != 0,
                   (flip & 1) != 0,
                   (flip & 2) != 0};
            return true;
        }
    }
    return false;
}

bool QuadGeometry::findUprightCopy(const Vertex (&q)[4], int textureWidth, int textureHeight,
                                   ClipRect& source, ClipRect& destination) {
    Bounds b;
    if (!findRectBounds(q, b)) return false;
    for (const Vertex& v : q) {
        if (v.u != (v.x == b.left ? b.uMin : b.uMax) || v.v != (v.y == b.top ? b.vMin : b.vMax)) return false;
    }
    if (b.uMin < 0.0f || b.uMax > 1.0f || b.vMin < 0.0f || b.vMax > 1.0f) return false;
    const auto w = static_cast<float>(textureWidth);
    const auto h = static_cast<float>(textureHeight);
    source.x = static_cast<int>(b.uMin * w);
    source.y = static_cast<int>(b.vMin * h);
    // Measured from the truncated start, not from uMin: edges at texels 10.5 and 20 give x 10 and
    // w 10, where truncating their difference would give 9.
    source.w = static_cast<int>(b.uMax * w - static_cast<float>(source.x));
    source.h = static_cast<int>(b.vMax * h - static_cast<float>(source.y));
    destination = ClipRect{static_cast<int>(b.left), static_cast<int>(b.top),
                           static_cast<int>(b.right - b.left), static_cast<int>(b.bottom - b.top)};
    // Both rectangles are already written when an empty source makes the answer false.
    return source.w > 0 && source.h > 0;
}

bool QuadGeometry::findFilledRect(const Vertex (&q)[4], const Bounds& bounds, ClipRect& out) {
    bool corners[4] = {false, false, false, false};
    for (const Vertex& v : q) {
        const bool atLeft = v.x == bounds.left;
        const bool atTop = v.y == bounds.top;
        if ((!atLeft && v.x != bounds.right) || (!atTop && v.y != bounds.bottom)) return false;
        if (!(v.color == q[0].color)) return false;
        // Upper left is 0, upper right 1, lower left 2, lower right 3. Two vertices on one corner
        // leave another unmarked, as does a rectangle without width or height, and the quad is
        // refused.
        corners[(atLeft ? 0 : 1) + (atTop ? 0 : 2)] = true;
    }
    if (!(corners[0] && corners[1] && corners[2] && corners[3])) return false;
    // A side shorter than a pixel truncates to 0 and is raised to 1: from 10.25 to 10.75 the fill
    // is column 10.
    out = ClipRect{static_cast<int>(bounds.left), static_cast<int>(bounds.top),
                   std::max(static_cast<int>(bounds.right - bounds.left), 1),
                   std::max(static_cast<int>(bounds.bottom - bounds.top), 1)};
    return true;
}

void QuadGeometry::snapToBounds(Vertex (&q)[4], const Bounds& bounds) {
    constexpr float kSnap = 1.0f / 256.0f;
    auto snap = [](float& value, float low, float high) {
        if (std::fabs(value - low) < kSnap) {
            value = low;
        } else if (std::fabs(value - high) < kSnap) {
            value = high;
        }
    };
    for (Vertex& v : q) {
        snap(v.x, bounds.left, bounds.right);
        snap(v.y, bounds.top, bounds.bottom);
    }
}

void QuadGeometry::snapToTexels(Vertex (&q)[4], int textureWidth, int textureHeight) {
    constexpr float kSnap = 1.0f / 256.0f;
    constexpr float kPast = 1.0f / 1024.0f;
    auto snap = [&](float& coordinate, int texels) {
        const float at = coordinate * static_cast<float>(texels);
        const float edge = std::round(at);
        // At 1024 texels, a coordinate landing on 191.9999 becomes (192 + 1/1024) / 1024, which
        // truncates to 192 even after rounding in the division. Values on or above an edge already
        // truncate to it and stay. The picture's outer edges are left alone, so 1 is not pushed
        // past the range findUprightCopy accepts.
        if (at < edge && edge - at < kSnap && edge > 0.0f && edge < static_cast<float>(texels))
            coordinate = (edge + kPast) / static_cast<float>(texels);
    };
    for (Vertex& v : q) {
        snap(v.u, textureWidth);
        snap(v.v, textureHeight);
    }
}

} // namespace engine

/*
 * Rounds a rectangle outward to whole pixels and intersects it with the enclosing clip, so a
 * nested clip never reaches beyond its outer one.
 */
#include "engine/render/ClipRect.h"

#include <algorithm>
#include <cmath>

namespace engine {

ClipRect ClipRect::covering(const Rect& framePixels, const ClipRect* outer) {
    ClipRect clip{static_cast<int>(std::floor(framePixels.getMinX())),
                  static_cast<int>(std::floor(framePixels.getMinY())), 0, 0};
    // Edges 10.4 and 20.2 give x = 10 and w = 21 - 10 = 11.
    clip.w = std::max(0, static_cast<int>(std::ceil(framePixels.getMaxX())) - clip.x);
    clip.h = std::max(0, static_cast<int>(std::ceil(framePixels.getMaxY())) - clip.y);
    if (!outer) return clip;
    const int left = std::max(clip.x, outer->x);
    const int top = std::max(clip.y, outer->y);
    const int right = std::min(clip.x + clip.w, outer->x + outer->w);
    const int bottom = std::min(clip.y + clip.h, outer->y + outer->h);
    return ClipRect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

} // namespace engine

/*
 * Turns a picture's pixel rectangle in a page into four corner texture coordinates, once, in the
 * constructor. fill() then places any part of the picture by blending those corners through
 * uvAt(), so rotation matters only in the constructor.
 */
#include "engine/render/TexturedQuad.h"

#include "engine/render/Texture.h"

namespace engine {

TexturedQuad::TexturedQuad(const Texture* texture, const Rect& rect, bool rotated) {
    // Leaves the corners at their defaults and keeps the divisions below away from a zero size.
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) return;
    const float width = static_cast<float>(texture->getPixelsWide());
    const float height = static_cast<float>(texture->getPixelsHigh());
    // A rotated 30 x 50 picture covers 50 x 30 page pixels. At (20, 10) in a 200 x 100 page it
    // spans 0.1 to 0.35 across and 0.1 to 0.4 down.
    const float pageWidth = rotated ? rect.size.height : rect.size.width;
    const float pageHeight = rotated ? rect.size.width : rect.size.height;
    const float left = rect.origin.x / width;
    const float right = (rect.origin.x + pageWidth) / width;
    const float top = rect.origin.y / height;
    const float bottom = (rect.origin.y + pageHeight) / height;
    if (rotated) {
        // Turned clockwise in the page: the picture's left edge runs along the page rectangle's top.
        corners_[0] = {left, top};
        corners_[1] = {left, bottom};
        corners_[2] = {right, bottom};
        corners_[3] = {right, top};
    } else {
        // Page coordinates grow downwards, so the picture's lower edge takes the larger value,
        // bottom.
        corners_[0] = {left, bottom};
        corners_[1] = {right, bottom};
        corners_[2] = {right, top};
        corners_[3] = {left, top};
    }
}

Point TexturedQuad::uvAt(float fx, float fy) const {
    // The page mapping is affine, so blending the corners is exact.
    const Point lowerEdge = corners_[0] + (corners_[1] - corners_[0]) * fx;
    const Point upperEdge = corners_[3] + (corners_[2] - corners_[3]) * fx;
    return lowerEdge + (upperEdge - lowerEdge) * fy;
}

void TexturedQuad::fill(Vertex (&quad)[4], const AffineTransform& transform, const Rect& target,
                        const Rect& part, const Color4B& color) const {
    const Point positions[4] = {{target.getMinX(), target.getMinY()},
                                {target.getMaxX(), target.getMinY()},
                                {target.getMaxX(), target.getMaxY()},
                                {target.getMinX(), target.getMaxY()}};
    // Same corner order as positions, since the loop pairs the two by index.
    const Point fractions[4] = {{part.getMinX(), part.getMinY()},
                                {part.getMaxX(), part.getMinY()},
                                {part.getMaxX(), part.getMaxY()},
                                {part.getMinX(), part.getMaxY()}};
    for (int i = 0; i < 4; ++i) {
        const Point p = transform.apply(positions[i]);
        const Point uv = uvAt(fractions[i].x, fractions[i].y);
        quad[i] = {p.x, p.y, uv.x, uv.y, color};
    }
}

} // namespace engine

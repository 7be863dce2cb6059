#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/base/Color4B.h"
#include "engine/base/Rect.h"
#include "engine/render/Renderer.h"

namespace engine {

class Texture;

// A picture inside a texture page, ready to be drawn whole or in part as quads. Used by the nodes that
// emit their own quads (bitmap-font glyphs, particles, armature displays, progress bars).
class TexturedQuad {
public:
    // rect: where the picture lies in the page, in pixels from the page's top left; its size is the
    // picture's as shown, so a rotated picture (stored turned 90 degrees clockwise) covers rect.height x
    // rect.width pixels of the page. A null texture gives texture coordinates of 0 (colour-filled quads).
    TexturedQuad(const Texture* texture, const Rect& rect, bool rotated);

    // Texture coordinates at a fraction of the picture, (0, 0) its lower-left corner, (1, 1) its upper right.
    Point uvAt(float fx, float fy) const;
    // The quad showing part of the picture (fractions of it, origin lower left) over target (node space),
    // mapped through transform into frame pixels. Corners: lower left, lower right, upper right, upper left.
    void fill(Vertex (&quad)[4], const AffineTransform& transform, const Rect& target, const Rect& part,
              const Color4B& color) const;
    void fill(Vertex (&quad)[4], const AffineTransform& transform, const Rect& target,
              const Color4B& color) const {
        fill(quad, transform, target, Rect(0.0f, 0.0f, 1.0f, 1.0f), color);
    }

private:
    Point corners_[4]; // texture coordinates of the picture's corners, lower left first, counter-clockwise
};

} // namespace engine

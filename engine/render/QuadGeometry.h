#pragma once

#include "engine/render/ClipRect.h"
#include "engine/render/Renderer.h"

namespace engine {

// What a quad in output pixels (y down) is, for a renderer that draws the common shapes its own way: an
// axis-aligned rectangle of one colour (a fill or a copy of a picture, upright, turned or mirrored), and
// the corrections that make float corners and texture coordinates land where they name. Pure arithmetic:
// texture sizes are given in texels.
class QuadGeometry {
public:
    // The output and texture bounds of a quad.
    struct Bounds {
        float left, right, top, bottom;
        float uMin, uMax, vMin, vMax;
    };
    // A picture drawn into an axis-aligned rectangle turned a quarter clockwise and/or mirrored: the texels
    // copied, the destination as it stands before the turn (its corner and size), the point it turns about
    // (relative to that corner) and the mirroring, applied before the turn.
    struct TurnedCopy {
        ClipRect source;
        float x, y, w, h;
        float centreX, centreY;
        bool quarterTurn;
        bool mirrorX, mirrorY;
    };

    // True, with its bounds, for a quad of one colour whose corners are those of an axis-aligned rectangle.
    static bool findRectBounds(const Vertex (&q)[4], Bounds& out);
    // True for such a quad showing its picture turned or mirrored (false when upright or any other shape).
    static bool findTurnedCopy(const Vertex (&q)[4], int textureWidth, int textureHeight, TurnedCopy& out);
    // True for such a quad showing its picture upright: the texels (truncated) copied to the pixels (its
    // corners truncated), as SDL 2.26's software renderer takes such geometry; false for an empty source.
    static bool findUprightCopy(const Vertex (&q)[4], int textureWidth, int textureHeight, ClipRect& source,
                                ClipRect& destination);
    // True for a quad of one colour on the bounds' corners: the pixels SDL's software renderer fills for it
    // (corners truncated, at least one pixel each way).
    static bool findFilledRect(const Vertex (&q)[4], const Bounds& bounds, ClipRect& out);

    // Moves corners within a tiny fraction of a pixel of the bounds onto them: a picture turned a half or a
    // quarter comes out of the float transform a ten-thousandth of a pixel off square, and would then be
    // filled as two triangles, many times slower than the copy of an exact rectangle.
    static void snapToBounds(Vertex (&q)[4], const Bounds& bounds);
    // Moves texture coordinates that name a texel edge but come out of the float division a hair below it
    // just past it: a renderer that truncates them to texels would take the column or row beside the frame
    // (the padding's), and copy a 192-wide frame squeezed from 193 columns.
    static void snapToTexels(Vertex (&q)[4], int textureWidth, int textureHeight);
};

} // namespace engine

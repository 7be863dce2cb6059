#pragma once

#include "engine/base/Color4B.h"
#include "engine/render/ClipRect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Draws the common shapes of a frame into 32-bit pixels itself, to the byte as SDL 2.26's software renderer
// draws them (so pictures do not change with the renderer that made them), without the temporary
// pictures and per-call bookkeeping SDL allocates for them: clears, see-through fills of one colour, and
// copies of a picture's rectangle, 1:1 or scaled by nearest texel, modulated by a colour, replacing,
// blended over or added to the output. Pixels are ARGB8888 words (alpha in the top byte) in memory order.
class SoftwareBlender {
public:
    struct Pixels {
        std::uint8_t* data = nullptr;
        int width = 0, height = 0;
        int pitch = 0; // bytes from one row to the next
    };
    enum class Mode {
        Replace, // the picture's pixels, alpha included
        Blend,   // source alpha over
        Add,     // source alpha added; the output's alpha is kept
    };
    // One row of a see-through picture over the output, 1:1 (count bytes, a multiple of 4).
    using PictureRowBlend = void (*)(std::uint8_t* out, const std::uint8_t* in, std::size_t count);

    // rowBlend: the arithmetic a 1:1 see-through copy is blended with (SDL's differs by processor; one of
    // the two below).
    SoftwareBlender(const Pixels& output, PictureRowBlend rowBlend);

    // Every pixel set to colour.
    void clear(Color4B colour);
    // colour blended over the part of rect inside the output and clip: the colour premultiplied, each
    // channel d * (255 - a) / 255 + s.
    void fill(const ClipRect& rect, const ClipRect& clip, Color4B colour);
    // The source rectangle of picture copied onto the destination rectangle (corners in whole pixels),
    // inside clip, as SDL's renderer copies: a scaled copy samples the texel under each pixel's centre; one
    // crossing the output's edge is scaled whole first and then copied 1:1, as SDL does through a
    // temporary picture. colour (white and opaque for none) multiplies each texel.
    void copy(const Pixels& picture, const ClipRect& source, const ClipRect& destination,
              const ClipRect& clip, Mode mode, Color4B colour);

    // Each channel s * f / 256 + d * (255 - a) / 256, each quotient truncated, f being a for the colours and
    // 255 for alpha; opaque pixels copied and clear ones skipped (SDL's x86 blit).
    static void blendPictureRowQuotients(std::uint8_t* out, const std::uint8_t* in, std::size_t count);
    // d + (s - d) * a / 256 on red and blue together in one word and on green alone, truncated and masked,
    // wrap-around included; alpha a + da * (255 - a) / 256 (SDL's portable blit, the one arm64 gets).
    static void blendPictureRowDifference(std::uint8_t* out, const std::uint8_t* in, std::size_t count);

private:
    // A row of count pixels, in to out, with SDL's generic blit arithmetic (divisions by 255).
    void modulatedRow(std::uint32_t* out, const std::uint32_t* in, int count, Mode mode,
                      Color4B colour) const;
    // A 1:1 row as SDL chooses its blit: a plain copy, the platform's see-through blend, or the generic one.
    void row1to1(std::uint8_t* out, const std::uint8_t* in, int count, Mode mode, Color4B colour) const;
    // Part of a picture scaled onto the output by nearest texel: source spans the whole of a destination
    // of fullW x fullH pixels at (x0, y0), of which the pixels [left, right) x [top, bottom) are drawn; the
    // arithmetic of a 1:1 row when oneToOneRows, of the generic blit otherwise.
    void scaled(const Pixels& picture, const ClipRect& source, int x0, int y0, int fullW, int fullH,
                const ClipRect& drawn, bool oneToOneRows, Mode mode, Color4B colour);

    Pixels output_;
    PictureRowBlend rowBlend_;
    std::vector<std::uint32_t> row_; // a scaled row's texels, as wide as the output
};

} // namespace engine

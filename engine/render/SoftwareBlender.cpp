/*
 * Writes fills and picture copies straight into the output memory described at construction. Each
 * draw first clips its rectangles, because the pixel addressing checks nothing, and then works row
 * by row. A copy takes one of three paths: 1:1, scaled whole when it crosses the output's edge, or
 * clipped and then scaled. The path, mode and colour decide which row arithmetic runs, and their
 * roundings differ, so moving a case to another path changes pixels. Scaled rows pass through the
 * shared buffer row_, so one object cannot serve two copies at once.
 */
#include "engine/render/SoftwareBlender.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {
// x / 255 for x up to 255 * 255, exactly.
constexpr unsigned div255(unsigned x) {
    // For 65025 (255 * 255) this is (65025 + 1 + 254) >> 8 = 255, and 254 gives 0 where 255 gives
    // 1. The largest sum, 65280, still fits 16 bits, which lets blendRow do the same in 16-bit
    // lanes.
    return (x + 1 + (x >> 8)) >> 8;
}

// One row of blendFill: count channels in memory order, source the premultiplied colour's four.
// Not under ThreadSanitizer: the loader runs the clones' resolver before that runtime is up, and it crashes.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__linux__) && !defined(__ANDROID__) &&               \
    !defined(__SANITIZE_THREAD__)
// Where the processor has AVX2, sixteen channels go through one register instead of two.
__attribute__((target_clones("avx2", "default")))
#endif
void blendRow(std::uint8_t* channel, std::size_t count, const std::uint8_t (&source)[4], unsigned inverse) {
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    using Wide = std::uint16_t __attribute__((vector_size(32)));
    Wide sourceLanes;
    for (int i = 0; i < 16; ++i)
        sourceLanes[i] = source[i % 4];
    const auto factor = static_cast<std::uint16_t>(inverse);
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        Bytes bytes;
        std::memcpy(&bytes, channel + i, sizeof bytes);
        const Wide product = __builtin_convertvector(bytes, Wide) * factor;
        // The sum cannot pass 255, so narrowing loses nothing: the output's share is at most 255 -
        // a, and a premultiplied channel is at most a.
        const Wide mixed = ((product + 1 + (product >> 8)) >> 8) + sourceLanes;
        bytes = __builtin_convertvector(mixed, Bytes);
        std::memcpy(channel + i, &bytes, sizeof bytes);
    }
    // The last one to three pixels use the same formula, so a pixel's result does not depend on
    // the width of the fill.
    for (; i < count; ++i)
        channel[i] = static_cast<std::uint8_t>(div255(channel[i] * inverse) + source[i % 4]);
}

bool isPlain(Color4B colour) {
    return colour.r == 255 && colour.g == 255 && colour.b == 255 && colour.a == 255;
}

std::uint32_t packed(Color4B colour) {
    return (std::uint32_t{colour.a} << 24) | (std::uint32_t{colour.r} << 16) |
           (std::uint32_t{colour.g} << 8) | colour.b;
}

// The part of a and b both cover; empty (w or h 0) when they do not meet.
ClipRect intersect(const ClipRect& a, const ClipRect& b) {
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.w, b.x + b.w);
    const int bottom = std::min(a.y + a.h, b.y + b.h);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// No bounds check: callers clip first. The widening to ptrdiff_t comes before the multiplication,
// so large offsets do not overflow an int.
std::uint8_t* pixelAt(const SoftwareBlender::Pixels& pixels, int x, int y) {
    return pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.pitch + static_cast<std::ptrdiff_t>(x) * 4;
}
} // namespace

// Only the pointer to the output is kept, so its memory must outlive this object. One word per
// output column is enough for row_, since what scaled() draws is clipped to the output.
SoftwareBlender::SoftwareBlender(const Pixels& output, PictureRowBlend rowBlend)
    : output_(output), rowBlend_(rowBlend), row_(static_cast<std::size_t>(std::max(output.width, 1))) {}

// Goes row by row because the pitch may be larger than the visible width. The colour is stored as
// given, not premultiplied.
void SoftwareBlender::clear(Color4B colour) {
    const std::uint32_t value = packed(colour);
    for (int y = 0; y < output_.height; ++y)
        std::fill_n(reinterpret_cast<std::uint32_t*>(pixelAt(output_, 0, y)), output_.width, value);
}

void SoftwareBlender::fill(const ClipRect& rect, const ClipRect& clip, Color4B colour) {
    // Red 200 at alpha 128 premultiplies to 100; over an output red of 50 the inverse 127 leaves
    // 24, giving 124.
    const unsigned inverse = 255u - colour.a;
    const auto premultiplied = [&](std::uint8_t channel) {
        return static_cast<std::uint8_t>(div255(unsigned{channel} * colour.a));
    };
    const std::uint32_t value =
        packed({premultiplied(colour.r), premultiplied(colour.g), premultiplied(colour.b), colour.a});
    std::uint8_t source[4];
    // Copying the word's bytes puts the channels in the same memory order as the output's pixels,
    // which blendRow walks byte by byte.
    std::memcpy(source, &value, sizeof source);
    const ClipRect shown = intersect(intersect(rect, {0, 0, output_.width, output_.height}), clip);
    if (shown.w == 0 || shown.h == 0) return;
    std::uint8_t* row = pixelAt(output_, shown.x, shown.y);
    for (int y = 0; y < shown.h; ++y, row += output_.pitch)
        blendRow(row, static_cast<std::size_t>(shown.w) * 4, source, inverse);
}

void SoftwareBlender::copy(const Pixels& picture, const ClipRect& source, const ClipRect& destination,
                           const ClipRect& clip, Mode mode, Color4B colour) {
    const ClipRect inside = intersect(clip, {0, 0, output_.width, output_.height});
    if (source.w == destination.w && source.h == destination.h) {
        // Clipped to the picture, then to the output's clip, as a 1:1 blit clips.
        ClipRect from = intersect(source, {0, 0, picture.width, picture.height});
        // What the picture's edge cuts from the source is cut from the destination too: a source
        // from x -5, 20 wide, drawn at 30 becomes texels 0 to 15 drawn at 35. A clip starting at
        // 40 then moves the first texel to 5.
        ClipRect to{destination.x + from.x - source.x, destination.y + from.y - source.y, from.w, from.h};
        const ClipRect shown = intersect(to, inside);
        if (shown.w == 0 || shown.h == 0) return;
        from.x += shown.x - to.x;
        from.y += shown.y - to.y;
        for (int y = 0; y < shown.h; ++y)
            row1to1(pixelAt(output_, shown.x, shown.y + y), pixelAt(picture, from.x, from.y + y), shown.w,
                    mode, colour);
        return;
    }
    // The scale factors and steps below divide by these sizes.
    if (destination.w <= 0 || destination.h <= 0 || source.w <= 0 || source.h <= 0) return;
    if (destination.x < 0 || destination.y < 0 || destination.x + destination.w > output_.width ||
        destination.y + destination.h > output_.height) {
        // Scaled whole, then copied 1:1 into what the clip shows.
        scaled(picture, source, destination.x, destination.y, destination.w, destination.h,
               intersect(destination, inside), true, mode, colour);
        return;
    }
    // Clipped in fractions of a pixel on both sides, then rounded, as SDL's scaled blit clips.
    const double scaleW = static_cast<double>(destination.w) / source.w;
    const double scaleH = static_cast<double>(destination.h) / source.h;
    double dx0 = destination.x, dy0 = destination.y;
    double dx1 = dx0 + destination.w, dy1 = dy0 + destination.h;
    double sx0 = source.x, sy0 = source.y;
    double sx1 = sx0 + source.w, sy1 = sy0 + source.h;
    // Moving one side moves the other by the scaled amount: with a scale of 2, a source starting
    // at -4 starts at 0 instead, and the destination starts 8 pixels later.
    if (sx0 < 0) {
        dx0 -= sx0 * scaleW;
        sx0 = 0;
    }
    if (sx1 > picture.width) {
        dx1 -= (sx1 - picture.width) * scaleW;
        sx1 = picture.width;
    }
    if (sy0 < 0) {
        dy0 -= sy0 * scaleH;
        sy0 = 0;
    }
    if (sy1 > picture.height) {
        dy1 -= (sy1 - picture.height) * scaleH;
        sy1 = picture.height;
    }
    // Measured from the clip's corner, the tests below need only 0 and the clip's size; the offset
    // is added back afterwards.
    dx0 -= inside.x;
    dx1 -= inside.x;
    dy0 -= inside.y;
    dy1 -= inside.y;
    if (dx0 < 0) {
        sx0 -= dx0 / scaleW;
        dx0 = 0;
    }
    if (dx1 > inside.w) {
        sx1 -= (dx1 - inside.w) / scaleW;
        dx1 = inside.w;
    }
    if (dy0 < 0) {
        sy0 -= dy0 / scaleH;
        dy0 = 0;
    }
    if (dy1 > inside.h) {
        sy1 -= (dy1 - inside.h) / scaleH;
        dy1 = inside.h;
    }
    dx0 += inside.x;
    dx1 += inside.x;
    dy0 += inside.y;
    dy1 += inside.y;
    const auto rounded = [](double value) { return static_cast<int>(std::round(value)); };
    // Corner and size are rounded separately, so their sum can overshoot: a span from 0.5 to 10
    // becomes corner 1 and width 10, ending at 11. Intersecting again trims it to the picture; the
    // destination is trimmed to the clip likewise.
    const ClipRect from = intersect({rounded(sx0), rounded(sy0), rounded(sx1 - sx0), rounded(sy1 - sy0)},
                                    {0, 0, picture.width, picture.height});
    const ClipRect to =
        intersect({rounded(dx0), rounded(dy0), rounded(dx1 - dx0), rounded(dy1 - dy0)}, inside);
    if (to.w == 0 || to.h == 0 || from.w <= 0 || from.h <= 0) return;
    // The steps come from the clipped rectangles here, so a clip can change which texel a pixel
    // gets. The path for a destination crossing the output's edge passes its full size and keeps
    // the sampling of the whole.
    scaled(picture, from, to.x, to.y, to.w, to.h, to, false, mode, colour);
}

void SoftwareBlender::scaled(const Pixels& picture, const ClipRect& source, int x0, int y0, int fullW,
                             int fullH, const ClipRect& drawn, bool oneToOneRows, Mode mode, Color4B colour) {
    if (drawn.w == 0 || drawn.h == 0) return;
    // 16.16 fixed-point steps from the first pixel's centre, in 32 bits as SDL steps.
    const auto stepX = static_cast<std::uint32_t>((source.w << 16) / fullW);
    // Three texels over six pixels give a step of 32768 and a start of 16384, so the pixels take
    // texels 0, 0, 1, 1, 2, 2. As the step is rounded down, the last pixel stays short of the
    // source's end.
    const auto stepY = static_cast<std::uint32_t>((source.h << 16) / fullH);
    const auto firstColumn = static_cast<std::uint32_t>(drawn.x - x0);
    for (int y = drawn.y; y < drawn.y + drawn.h; ++y) {
        // Counted from y0, not from the first row drawn, so a partly shown picture samples the
        // same rows as a whole one.
        const std::uint32_t atY = stepY / 2 + static_cast<std::uint32_t>(y - y0) * stepY;
        const auto* texels = reinterpret_cast<const std::uint32_t*>(
            pixelAt(picture, 0, source.y + static_cast<int>(atY >> 16)));
        std::uint32_t atX = stepX / 2 + firstColumn * stepX;
        for (int i = 0; i < drawn.w; ++i, atX += stepX)
            row_[static_cast<std::size_t>(i)] = texels[source.x + static_cast<int>(atX >> 16)];
        std::uint8_t* out = pixelAt(output_, drawn.x, y);
        // The gathered texels are treated as a picture row of their own. Otherwise even a plain
        // blend uses the divisions by 255 and not rowBlend_.
        if (oneToOneRows) {
            row1to1(out, reinterpret_cast<const std::uint8_t*>(row_.data()), drawn.w, mode, colour);
        } else if (mode == Mode::Replace && isPlain(colour)) {
            std::memcpy(out, row_.data(), static_cast<std::size_t>(drawn.w) * 4);
        } else {
            modulatedRow(reinterpret_cast<std::uint32_t*>(out), row_.data(), drawn.w, mode, colour);
        }
    }
}

void SoftwareBlender::row1to1(std::uint8_t* out, const std::uint8_t* in, int count, Mode mode,
                              Color4B colour) const {
    const auto bytes = static_cast<std::size_t>(count) * 4;
    if (isPlain(colour) && mode == Mode::Replace) {
        // memmove allows the picture and the output to share memory.
        std::memmove(out, in, bytes);
    } else if (isPlain(colour) && mode == Mode::Blend) {
        rowBlend_(out, in, bytes);
    } else {
        modulatedRow(reinterpret_cast<std::uint32_t*>(out), reinterpret_cast<const std::uint32_t*>(in), count,
                     mode, colour);
    }
}

void SoftwareBlender::modulatedRow(std::uint32_t* out, const std::uint32_t* in, int count, Mode mode,
                                   Color4B colour) const {
    for (int i = 0; i < count; ++i) {
        const std::uint32_t s = in[i];
        unsigned sr = ((s >> 16) & 0xFF) * colour.r / 255;
        unsigned sg = ((s >> 8) & 0xFF) * colour.g / 255;
        unsigned sb = (s & 0xFF) * colour.b / 255;
        const unsigned sa = (s >> 24) * colour.a / 255;
        // Replace stores the tinted colours without multiplying them by alpha and does not read
        // the output.
        if (mode == Mode::Replace) {
            out[i] = (sa << 24) | (sr << 16) | (sg << 8) | sb;
            continue;
        }
        // Each division truncates, so the order counts: 200 tinted by 128 is 100, and an alpha of
        // 128 makes it 50. Over an output of 100, Blend adds 127 * 100 / 255 = 49 and gives 99.
        sr = sr * sa / 255;
        sg = sg * sa / 255;
        sb = sb * sa / 255;
        const std::uint32_t d = out[i];
        unsigned dr = (d >> 16) & 0xFF;
        unsigned dg = (d >> 8) & 0xFF;
        unsigned db = d & 0xFF;
        unsigned da = d >> 24;
        if (mode == Mode::Blend) {
            dr = sr + (255 - sa) * dr / 255;
            dg = sg + (255 - sa) * dg / 255;
            db = sb + (255 - sa) * db / 255;
            da = sa + (255 - sa) * da / 255;
        } else {
            // Without the limit, 200 + 100 would carry into the neighbouring channel when the word
            // is packed.
            dr = std::min(sr + dr, 255u);
            dg = std::min(sg + dg, 255u);
            db = std::min(sb + db, 255u);
        }
        out[i] = (da << 24) | (dr << 16) | (dg << 8) | db;
    }
}

#if defined(__x86_64__) && defined(__GNUC__) && defined(__linux__) && !defined(__ANDROID__) &&               \
    !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
void SoftwareBlender::blendPictureRowQuotients(std::uint8_t* out, const std::uint8_t* in, std::size_t count) {
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    using Wide = std::uint16_t __attribute__((vector_size(32)));
    // Selects every fourth lane, the alpha byte of a little-endian ARGB word.
    const Wide alphaLanes = {0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF};
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        // Most of a picture is wholly clear or wholly opaque: those pixels are not read from the output.
        const unsigned every = in[i + 3] & in[i + 7] & in[i + 11] & in[i + 15];
        const unsigned some = in[i + 3] | in[i + 7] | in[i + 11] | in[i + 15];
        if (some == 0) continue;
        if (every == 255) {
            std::memcpy(out + i, in + i, 16);
            continue;
        }
        Bytes source;
        Bytes output;
        std::memcpy(&source, in + i, sizeof source);
        std::memcpy(&output, out + i, sizeof output);
        const Bytes alpha =
            __builtin_shufflevector(source, source, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
        const Wide a = __builtin_convertvector(alpha, Wide);
        const Wide sourceFactor = (a & ~alphaLanes) | (alphaLanes & 255);
        const Wide mixed = ((__builtin_convertvector(source, Wide) * sourceFactor) >> 8) +
                           ((__builtin_convertvector(output, Wide) * (255 - a)) >> 8);
        // Shifting by 8 divides by 256, so the formula falls short at both ends: opaque white
        // would become 254, and an output of 200 under a clear pixel 199. These masks take such
        // pixels unchanged from the source or the output when a group of four is mixed.
        const auto opaque = __builtin_bit_cast(Bytes, alpha == 255);
        const auto clear = __builtin_bit_cast(Bytes, alpha == 0);
        const Bytes blended = __builtin_convertvector(mixed, Bytes);
        const Bytes result = (opaque & source) | (clear & output) | (~(opaque | clear) & blended);
        std::memcpy(out + i, &result, sizeof result);
    }
    for (; i < count; i += 4) {
        const unsigned a = in[i + 3];
        if (a == 0) continue;
        if (a == 255) {
            std::memcpy(out + i, in + i, 4);
            continue;
        }
        for (int c = 0; c < 4; ++c) {
            // With alpha 128, a colour of 200 over 100 gives 100 + 49 = 149. Alpha uses 255 and
            // over an opaque output gives 127 + 126 = 253.
            const unsigned factor = c == 3 ? 255 : a;
            out[i + c] =
                static_cast<std::uint8_t>(((in[i + c] * factor) >> 8) + ((out[i + c] * (255 - a)) >> 8));
        }
    }
}

void SoftwareBlender::blendPictureRowDifference(std::uint8_t* out, const std::uint8_t* in,
                                                std::size_t count) {
    using Words = std::uint32_t __attribute__((vector_size(16)));
    // Generic, so that four words in a vector and the single words of the tail go through one
    // formula.
    auto blend = [](auto s, auto d) {
        const auto a = s >> 24;
        const auto redBlue = ((d & 0xff00ff) + (((s & 0xff00ff) - (d & 0xff00ff)) * a >> 8)) & 0xff00ff;
        // A source darker than the output makes the difference wrap below zero; adding d and
        // masking brings it back. Green 64 over 128 at alpha 128 is 128 - 32 = 96.
        const auto green = ((d & 0xff00) + (((s & 0xff00) - (d & 0xff00)) * a >> 8)) & 0xff00;
        // a ^ 0xff is 255 - a for an 8-bit alpha. Alpha 128 over 255 gives 128 + 126 = 254, so the
        // sum stays within the top byte.
        return redBlue | green | ((a + ((d >> 24) * (a ^ 0xff) >> 8)) << 24);
    };
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const unsigned every = in[i + 3] & in[i + 7] & in[i + 11] & in[i + 15];
        const unsigned some = in[i + 3] | in[i + 7] | in[i + 11] | in[i + 15];
        if (some == 0) continue;
        if (every == 255) {
            std::memcpy(out + i, in + i, 16);
            continue;
        }
        Words source;
        Words output;
        std::memcpy(&source, in + i, sizeof source);
        std::memcpy(&output, out + i, sizeof output);
        const Words a = source >> 24;
        const auto opaque = __builtin_bit_cast(Words, a == 255);
        const auto clear = __builtin_bit_cast(Words, a == 0);
        // Blending would turn opaque 255 over 0 into 254 and take one from an opaque output's
        // alpha under a clear pixel, so both kinds bypass it, as they do in the tail below.
        const Words result =
            (opaque & source) | (clear & output) | (~(opaque | clear) & blend(source, output));
        std::memcpy(out + i, &result, sizeof result);
    }
    for (; i < count; i += 4) {
        std::uint32_t source = 0;
        std::uint32_t output = 0;
        std::memcpy(&source, in + i, 4);
        std::memcpy(&output, out + i, 4);
        const std::uint32_t a = source >> 24;
        if (a == 0) continue;
        const std::uint32_t result = a == 255 ? source : blend(source, output);
        std::memcpy(out + i, &result, 4);
    }
}

} // namespace engine

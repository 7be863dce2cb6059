#include "engine/platform/sdl/SdlRenderer.h"

#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/NotificationCenter.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace engine {

namespace {
// Bumped whenever SDL says textures were lost: an SDL texture made before belongs to no renderer then.
unsigned textureGeneration = 0;

int lostTexturesWatch(void* /*unused*/, SDL_Event* event) {
    if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET) {
        ENGINE_LOG("Renderer: %s",
                   event->type == SDL_RENDER_DEVICE_RESET ? "device reset" : "render targets reset");
        SdlRenderer::recoverLostTextures();
    }
    return 1;
}

// One watch however many renderers there are; after SDL_Quit, which forgets it, the next one adds it again.
void watchForLostTextures() {
    SDL_DelEventWatch(&lostTexturesWatch, nullptr);
    SDL_AddEventWatch(&lostTexturesWatch, nullptr);
}

// A copy that SDL_RenderCopyEx can make of an axis-aligned, one-coloured quad whose picture is turned or
// mirrored: SDL's software renderer draws such geometry wrongly (its blit shortcut ignores the turn and
// its triangle filler samples unevenly, SDL 2.26). False for anything else, upright pictures included.
struct TurnedCopy {
    SDL_Rect source;
    SDL_FRect destination;
    SDL_FPoint centre; // what the destination turns about, relative to its corner
    double angle;
    SDL_RendererFlip flip;
};

// The screen and texture bounds of a quad of one colour whose corners are those of an axis-aligned
// rectangle (y down); false for any other quad.
struct QuadBounds {
    float left, right, top, bottom;
    float uMin, uMax, vMin, vMax;
};

bool findRectBounds(const SDL_Vertex (&q)[4], QuadBounds& out) {
    QuadBounds b{q[0].position.x,  q[0].position.x,  q[0].position.y,  q[0].position.y,
                 q[0].tex_coord.x, q[0].tex_coord.x, q[0].tex_coord.y, q[0].tex_coord.y};
    for (const SDL_Vertex& v : q) {
        b.left = std::min(b.left, v.position.x);
        b.right = std::max(b.right, v.position.x);
        b.top = std::min(b.top, v.position.y);
        b.bottom = std::max(b.bottom, v.position.y);
        b.uMin = std::min(b.uMin, v.tex_coord.x);
        b.uMax = std::max(b.uMax, v.tex_coord.x);
        b.vMin = std::min(b.vMin, v.tex_coord.y);
        b.vMax = std::max(b.vMax, v.tex_coord.y);
    }
    for (const SDL_Vertex& v : q) {
        const bool onCorner = (v.position.x == b.left || v.position.x == b.right) &&
                              (v.position.y == b.top || v.position.y == b.bottom);
        if (!onCorner || std::memcmp(&v.color, &q[0].color, sizeof v.color) != 0) return false;
    }
    out = b;
    return true;
}

bool findTurnedCopy(const SDL_Vertex (&q)[4], SDL_Texture* texture, TurnedCopy& out) {
    QuadBounds bounds;
    if (!findRectBounds(q, bounds)) return false;
    const auto [left, right, top, bottom, uMin, uMax, vMin, vMax] = bounds;
    // The eight ways a picture can sit in an axis-aligned rectangle: turned 0 or 90 degrees clockwise,
    // then mirrored or not on each axis. Find the one these texture coordinates describe.
    for (int turned = 0; turned < 2; ++turned) {
        for (int flip = 0; flip < 4; ++flip) {
            bool matches = true;
            for (const SDL_Vertex& v : q) {
                const float sx = v.position.x == left ? 0.0f : 1.0f;
                const float sy = v.position.y == top ? 0.0f : 1.0f;
                float ix = turned != 0 ? sy : sx;
                float iy = turned != 0 ? 1.0f - sx : sy;
                if ((flip & 1) != 0) ix = 1.0f - ix;
                if ((flip & 2) != 0) iy = 1.0f - iy;
                const float u = uMin + ix * (uMax - uMin);
                const float vv = vMin + iy * (vMax - vMin);
                if (std::fabs(u - v.tex_coord.x) > 1e-6f || std::fabs(vv - v.tex_coord.y) > 1e-6f) {
                    matches = false;
                    break;
                }
            }
            if (!matches) continue;
            if (turned == 0 && flip == 0) return false; // upright: batched as geometry
            int width = 0;
            int height = 0;
            SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
            const SDL_Rect source{static_cast<int>(std::lround(uMin * static_cast<float>(width))),
                                  static_cast<int>(std::lround(vMin * static_cast<float>(height))),
                                  static_cast<int>(std::lround((uMax - uMin) * static_cast<float>(width))),
                                  static_cast<int>(std::lround((vMax - vMin) * static_cast<float>(height)))};
            // A quarter turn swaps the destination's sides. Turning it a quarter clockwise about a point
            // half its height from its upper left corner lands it exactly on the quad; about its centre it
            // would land half a pixel off whenever the two sides differ by an odd number.
            const float w = turned != 0 ? bottom - top : right - left;
            const float h = turned != 0 ? right - left : bottom - top;
            const SDL_FRect destination{left, top, w, h};
            const SDL_FPoint centre =
                turned != 0 ? SDL_FPoint{h * 0.5f, h * 0.5f} : SDL_FPoint{w * 0.5f, h * 0.5f};
            const auto flipFlags = static_cast<SDL_RendererFlip>(((flip & 1) != 0 ? SDL_FLIP_HORIZONTAL : 0) |
                                                                 ((flip & 2) != 0 ? SDL_FLIP_VERTICAL : 0));
            out = {source, destination, centre, turned != 0 ? 90.0 : 0.0, flipFlags};
            return true;
        }
    }
    return false;
}

// Moves corners that lie within a tiny fraction of a pixel of the quad's bounds onto them. A picture turned
// half or a quarter turn comes out of the float transform a ten-thousandth of a pixel off square; SDL's
// software renderer then fills its two triangles pixel by pixel, several times slower than the copy it
// makes of an exact rectangle.
void snapToBounds(SDL_Vertex (&q)[4], float left, float right, float top, float bottom) {
    constexpr float kSnap = 1.0f / 256.0f;
    auto snap = [](float& value, float low, float high) {
        if (std::fabs(value - low) < kSnap) {
            value = low;
        } else if (std::fabs(value - high) < kSnap) {
            value = high;
        }
    };
    for (SDL_Vertex& v : q) {
        snap(v.position.x, left, right);
        snap(v.position.y, top, bottom);
    }
}

// Moves texture coordinates that name a texel edge but come out of the float division a hair below it
// just past it: SDL's software renderer truncates them to texels, so a frame's first column came out as
// the padding's column beside it and a 192-wide frame was copied squeezed from 193 columns.
void snapToTexels(SDL_Vertex (&q)[4], SDL_Texture* texture) {
    int width = 0;
    int height = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    constexpr float kSnap = 1.0f / 256.0f;
    constexpr float kPast = 1.0f / 1024.0f;
    auto snap = [&](float& coordinate, int texels) {
        const float at = coordinate * static_cast<float>(texels);
        const float edge = std::round(at);
        if (at < edge && edge - at < kSnap && edge > 0.0f && edge < static_cast<float>(texels))
            coordinate = (edge + kPast) / static_cast<float>(texels);
    };
    for (SDL_Vertex& v : q) {
        snap(v.tex_coord.x, width);
        snap(v.tex_coord.y, height);
    }
}

// The output rectangle of an axis-aligned quad of one colour, as SDL's software renderer rounds the
// rectangle it fills for such geometry; false for anything else.
bool findFilledRect(const SDL_Vertex (&q)[4], float left, float right, float top, float bottom,
                    SDL_Rect& out) {
    bool corners[4] = {false, false, false, false};
    for (const SDL_Vertex& v : q) {
        const bool atLeft = v.position.x == left;
        const bool atTop = v.position.y == top;
        if ((!atLeft && v.position.x != right) || (!atTop && v.position.y != bottom)) return false;
        if (std::memcmp(&v.color, &q[0].color, sizeof v.color) != 0) return false;
        corners[(atLeft ? 0 : 1) + (atTop ? 0 : 2)] = true;
    }
    if (!(corners[0] && corners[1] && corners[2] && corners[3])) return false;
    out = SDL_Rect{static_cast<int>(left), static_cast<int>(top), std::max(static_cast<int>(right - left), 1),
                   std::max(static_cast<int>(bottom - top), 1)};
    return true;
}

// x / 255 for x up to 255 * 255, exactly.
constexpr unsigned div255(unsigned x) {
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
        const Wide mixed = ((product + 1 + (product >> 8)) >> 8) + sourceLanes;
        bytes = __builtin_convertvector(mixed, Bytes);
        std::memcpy(channel + i, &bytes, sizeof bytes);
    }
    for (; i < count; ++i)
        channel[i] = static_cast<std::uint8_t>(div255(channel[i] * inverse) + source[i % 4]);
}

// Blends one colour over the part of a rectangle inside a 32-bit surface and the clip, with the arithmetic
// of SDL's own blended fill (the colour premultiplied, each channel d * (255 - a) / 255 + s), a row of
// vector operations at a time: SDL's fill does a pixel at a time, and a dimmed full screen cost 4-5 ms a
// frame.
void blendFill(SDL_Surface* surface, const SDL_Rect& rect, const SDL_Rect& clip, SDL_Color color) {
    const unsigned inverse = 255u - color.a;
    const auto premultiplied = [&](Uint8 channel) {
        return static_cast<Uint8>(div255(unsigned{channel} * color.a));
    };
    const Uint32 packed = SDL_MapRGBA(surface->format, premultiplied(color.r), premultiplied(color.g),
                                      premultiplied(color.b), color.a);
    std::uint8_t source[4];
    std::memcpy(source, &packed, sizeof source);
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    SDL_Rect inside;
    SDL_Rect clipped;
    if (!SDL_IntersectRect(&rect, &whole, &inside) || !SDL_IntersectRect(&inside, &clip, &clipped)) return;
    const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(clipped.y) * surface->pitch + clipped.x * 4;
    auto* row = static_cast<std::uint8_t*>(surface->pixels) + start;
    for (int y = 0; y < clipped.h; ++y, row += surface->pitch)
        blendRow(row, static_cast<std::size_t>(clipped.w) * 4, source, inverse);
}

// Where SDL's software renderer copies a quad of one colour showing its picture upright: it takes such
// geometry as a copy of the source rectangle its texture coordinates name (truncated) to the destination
// rectangle its corners name (truncated), the rectangles SDL 2.26 works out. False for any other quad.
bool findUprightCopy(const SDL_Vertex (&q)[4], SDL_Texture* texture, SDL_Rect& source,
                     SDL_Rect& destination) {
    QuadBounds b;
    if (!findRectBounds(q, b)) return false;
    for (const SDL_Vertex& v : q) {
        if (v.tex_coord.x != (v.position.x == b.left ? b.uMin : b.uMax) ||
            v.tex_coord.y != (v.position.y == b.top ? b.vMin : b.vMax)) {
            return false;
        }
    }
    if (b.uMin < 0.0f || b.uMax > 1.0f || b.vMin < 0.0f || b.vMax > 1.0f) return false;
    int width = 0;
    int height = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    source.x = static_cast<int>(b.uMin * w);
    source.y = static_cast<int>(b.vMin * h);
    source.w = static_cast<int>(b.uMax * w - static_cast<float>(source.x));
    source.h = static_cast<int>(b.vMax * h - static_cast<float>(source.y));
    destination = SDL_Rect{static_cast<int>(b.left), static_cast<int>(b.top),
                           static_cast<int>(b.right - b.left), static_cast<int>(b.bottom - b.top)};
    return source.w > 0 && source.h > 0;
}

bool isWhite(const SDL_Color& color) {
    return color.r == 255 && color.g == 255 && color.b == 255;
}

// One row of blendPicture: count channels of 32-bit pixels with alpha in their fourth byte, a picture's
// over the output's, with the arithmetic of SDL's x86 blit for per-pixel alpha (its MMX one, SDL 2.26):
// each channel s * f / 256 + d * (255 - a) / 256, each quotient truncated, f being a for the colours and
// 255 for alpha; a fully opaque pixel is copied and a fully clear one leaves the output as it was.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__linux__) && !defined(__ANDROID__) &&               \
    !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
void blendPictureRowQuotients(std::uint8_t* out, const std::uint8_t* in, std::size_t count) {
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    using Wide = std::uint16_t __attribute__((vector_size(32)));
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
        const auto opaque = std::bit_cast<Bytes>(alpha == 255);
        const auto clear = std::bit_cast<Bytes>(alpha == 0);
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
            const unsigned factor = c == 3 ? 255 : a;
            out[i + c] =
                static_cast<std::uint8_t>(((in[i + c] * factor) >> 8) + ((out[i + c] * (255 - a)) >> 8));
        }
    }
}

// The same with the arithmetic of SDL's portable blit (the one arm64 gets, SDL 2.26), for ARGB8888 words:
// d + (s - d) * a / 256 on red and blue together in one word and on green alone, truncated and masked,
// wrap-around included; alpha a + da * (255 - a) / 256.
void blendPictureRowDifference(std::uint8_t* out, const std::uint8_t* in, std::size_t count) {
    using Words = std::uint32_t __attribute__((vector_size(16)));
    auto blend = [](auto s, auto d) {
        const auto a = s >> 24;
        const auto redBlue = ((d & 0xff00ff) + (((s & 0xff00ff) - (d & 0xff00ff)) * a >> 8)) & 0xff00ff;
        const auto green = ((d & 0xff00) + (((s & 0xff00) - (d & 0xff00)) * a >> 8)) & 0xff00;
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
        const auto opaque = std::bit_cast<Words>(a == 255);
        const auto clear = std::bit_cast<Words>(a == 0);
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

using PictureRowBlend = void (*)(std::uint8_t* out, const std::uint8_t* in, std::size_t count);

// The row blend that gives the bytes this SDL gives (its blitters differ by processor), found once by
// letting SDL blend a row of probe pixels; null when neither does, and SDL then blends every picture.
PictureRowBlend sdlPictureRowBlend() {
    static const PictureRowBlend found = [] {
        constexpr int kProbe = 64;
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, kProbe, 1, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* output = SDL_CreateRGBSurfaceWithFormat(0, kProbe, 1, 32, SDL_PIXELFORMAT_ARGB8888);
        PictureRowBlend chosen = nullptr;
        if (picture != nullptr && output != nullptr) {
            std::array<std::uint32_t, kProbe> in{};
            std::array<std::uint32_t, kProbe> before{};
            std::uint32_t state = 0x9e3779b9u;
            for (int i = 0; i < kProbe; ++i) {
                // Below-the-output colours and partial alphas are where the blitters part.
                state = state * 1664525u + 1013904223u;
                in[i] = (state & 0x00ffffffu) | ((1u + (state >> 24) % 254u) << 24);
                state = state * 1664525u + 1013904223u;
                before[i] = state;
            }
            std::memcpy(picture->pixels, in.data(), sizeof in);
            std::memcpy(output->pixels, before.data(), sizeof before);
            SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_BLEND);
            if (SDL_BlitSurface(picture, nullptr, output, nullptr) == 0) {
                for (PictureRowBlend candidate : {&blendPictureRowQuotients, &blendPictureRowDifference}) {
                    std::array<std::uint32_t, kProbe> mine = before;
                    candidate(reinterpret_cast<std::uint8_t*>(mine.data()),
                              reinterpret_cast<const std::uint8_t*>(in.data()), sizeof in);
                    if (std::memcmp(mine.data(), output->pixels, sizeof mine) == 0) chosen = candidate;
                }
            }
        }
        SDL_FreeSurface(picture);
        SDL_FreeSurface(output);
        if (chosen == nullptr)
            ENGINE_LOG("Renderer: SDL blends pictures its own way here; it blends them all");
        return chosen;
    }();
    return found;
}

} // namespace

struct SdlRenderer::Context {
    SDL_Renderer* renderer = nullptr;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;

    ~Context() {
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    }
};

// The SDL textures of one engine texture, one per renderer that drew it (the window's, a render texture's),
// so that drawing it in one does not make another upload it again. They may outlive their renderer (a
// cached texture at exit): SDL frees a renderer's textures with it, so then there is nothing left to destroy.
class SdlRenderer::TextureData : public Texture::BackendData {
public:
    ~TextureData() override {
        for (const Upload& upload : uploads_) {
            if (!upload.owner.expired()) destroy(upload);
        }
        dropPartial();
    }
    // The SDL texture made for context since textures were last lost; null when there is none.
    SDL_Texture* find(const std::shared_ptr<Context>& context) {
        // Those of renderers gone or made before a loss are dropped as they are met.
        std::erase_if(uploads_, [](const Upload& upload) {
            if (upload.generation == textureGeneration && !upload.owner.expired()) return false;
            if (!upload.owner.expired()) destroy(upload);
            return true;
        });
        partial(context);
        for (const Upload& upload : uploads_) {
            if (upload.owner.lock() == context) return upload.texture;
        }
        return nullptr;
    }
    // Where the copy of context's texture mirrored by flip (SDL_FLIP_HORIZONTAL, SDL_FLIP_VERTICAL or both)
    // is kept, null until made; null when context has no texture here.
    SDL_Texture** mirrored(const std::shared_ptr<Context>& context, SDL_RendererFlip flip) {
        for (Upload& upload : uploads_) {
            if (upload.owner.lock() == context) return &upload.mirrored[flip - 1];
        }
        return nullptr;
    }
    bool empty() const { return uploads_.empty() && partial_.texture == nullptr; }
    void add(const std::shared_ptr<Context>& context, SDL_Texture* texture) {
        uploads_.push_back({context, texture, textureGeneration});
    }

    // A copy under way, rows [0, rowsDone) made: not drawn until whole.
    void startPartial(const std::shared_ptr<Context>& context, SDL_Texture* texture) {
        dropPartial();
        partial_ = {context, texture, textureGeneration};
        partialRows_ = 0;
    }
    // The copy under way for context; null when there is none or it was made before textures were lost.
    SDL_Texture* partial(const std::shared_ptr<Context>& context) {
        if (partial_.texture == nullptr) return nullptr;
        if (partial_.generation != textureGeneration || partial_.owner.expired()) {
            dropPartial();
            return nullptr;
        }
        return partial_.owner.lock() == context ? partial_.texture : nullptr;
    }
    int& partialRows() { return partialRows_; }
    void completePartial() {
        uploads_.push_back(partial_);
        partial_ = {};
    }
    void dropPartial() {
        if (partial_.texture != nullptr && !partial_.owner.expired()) SDL_DestroyTexture(partial_.texture);
        partial_ = {};
    }

private:
    struct Upload {
        std::weak_ptr<Context> owner;
        SDL_Texture* texture = nullptr;
        unsigned generation = 0;
        SDL_Texture* mirrored[3] = {}; // by flip - 1
    };
    static void destroy(const Upload& upload) {
        SDL_DestroyTexture(upload.texture);
        for (SDL_Texture* copy : upload.mirrored) {
            if (copy != nullptr) SDL_DestroyTexture(copy);
        }
    }
    std::vector<Upload> uploads_;
    Upload partial_;
    int partialRows_ = 0;
};

int SdlRenderer::recoverLostTextures() {
    ++textureGeneration;
    const int reloaded = TextureCache::getInstance().reloadAllTextures();
    NotificationCenter::getInstance()->postNotification(Application::kComeToForegroundEvent);
    return reloaded;
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window) {
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) {
        ENGINE_LOG("Renderer: %s", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    ENGINE_LOG("Renderer: %s", info.name);
    auto context = std::make_shared<Context>();
    context->renderer = renderer;
    const bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(context), nullptr, software));
}

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32,
                                                          SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        ENGINE_LOG("Renderer: %s", SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (renderer == nullptr) {
        ENGINE_LOG("Renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    auto context = std::make_shared<Context>();
    context->renderer = renderer;
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(context), surface, true));
}

SdlRenderer::SdlRenderer(std::shared_ptr<Context> context, SDL_Surface* surface, bool software)
    : context_(std::move(context)), surface_(surface), software_(software) {
    watchForLostTextures();
    // Textures in the output's own format blit without a per-pixel conversion in the software renderer.
    textureFormat_ = SDL_PIXELFORMAT_RGBA32;
    if (surface_ != nullptr) {
        textureFormat_ = surface_->format->format;
    } else {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(context_->renderer, &info) == 0) {
            for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
                const Uint32 format = info.texture_formats[i];
                if (SDL_ISPIXELFORMAT_ALPHA(format) && SDL_BYTESPERPIXEL(format) == 4) {
                    textureFormat_ = format;
                    break;
                }
            }
        }
    }
}

SdlRenderer::~SdlRenderer() {
    if (uploading_) {
        if (auto* data = dynamic_cast<TextureData*>(uploading_->getBackendData())) data->dropPartial();
        uploading_.reset();
    }
    context_.reset();
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
}

Size SdlRenderer::getOutputSize() const {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(context_->renderer, &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

void SdlRenderer::beginFrame() {
    const Size output = getOutputSize();
    outputWidth_ = output.width;
    outputHeight_ = output.height;
    drawCalls_ = 0;
    batchTexture_ = nullptr;
    batchBlend_ = -1;
    SDL_Renderer* renderer = context_->renderer;
    clips_.clear();
    SDL_RenderSetClipRect(renderer, nullptr);
    // An offscreen frame is cleared when its first draws go out, and not at all when they are opaque
    // pictures covering the whole output (a full-screen background): the clear would write every pixel once
    // more for nothing.
    coveringCount_ = 0;
    clearPending_ = true;
    if (surface_ == nullptr) clearNow();
}

void SdlRenderer::clearNow() {
    clearPending_ = false;
    SDL_Renderer* renderer = context_->renderer;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    SDL_RenderClear(renderer);
}

bool SdlRenderer::coveredByOpaqueCopies() const {
    if (coveringCount_ == 0 || coveringCount_ > covering_.size()) return false;
    const int width = surface_->w;
    const int height = surface_->h;
    // Every cell of the grid the rectangles' edges make inside the output lies in one of them.
    std::array<int, kMostCovering * 2 + 2> xs{};
    std::array<int, kMostCovering * 2 + 2> ys{};
    std::size_t edges = 0;
    xs[edges] = 0;
    ys[edges++] = 0;
    xs[edges] = width;
    ys[edges++] = height;
    for (std::size_t i = 0; i < coveringCount_; ++i) {
        const Clip& r = covering_[i];
        xs[edges] = std::clamp(r.x, 0, width);
        ys[edges++] = std::clamp(r.y, 0, height);
        xs[edges] = std::clamp(r.x + r.w, 0, width);
        ys[edges++] = std::clamp(r.y + r.h, 0, height);
    }
    std::sort(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(edges));
    std::sort(ys.begin(), ys.begin() + static_cast<std::ptrdiff_t>(edges));
    for (std::size_t i = 0; i + 1 < edges; ++i) {
        if (xs[i] == xs[i + 1]) continue;
        for (std::size_t j = 0; j + 1 < edges; ++j) {
            if (ys[j] == ys[j + 1]) continue;
            bool inside = false;
            for (std::size_t k = 0; k < coveringCount_ && !inside; ++k) {
                const Clip& r = covering_[k];
                inside = r.x <= xs[i] && r.x + r.w >= xs[i + 1] && r.y <= ys[j] && r.y + r.h >= ys[j + 1];
            }
            if (!inside) return false;
        }
    }
    return true;
}

bool SdlRenderer::prepare(Texture* texture) {
    if (texture == nullptr) return false;
    // One picture at a time: one begun earlier is finished first.
    if (uploading_ && uploading_.get() != texture) stepUpload(true);
    auto* data = dynamic_cast<TextureData*>(texture->getBackendData());
    if (data != nullptr && data->find(context_) != nullptr) return true;
    if (uploading_.get() == texture && stepUpload(false)) return true;
    if (textureScale_ < 1.0f) return textureFor(texture) != nullptr;
    const Image& image = texture->getImage();
    if (image.isEmpty()) return false;
    if (image.getDataLength() <= uploadStepBytes_) return textureFor(texture) != nullptr;
    SDL_Texture* sdlTexture = newTexture(image.getWidth(), image.getHeight());
    if (sdlTexture == nullptr) return textureFor(texture) != nullptr; // logs why
    dataFor(texture).startPartial(context_, sdlTexture);
    uploading_ = texture;
    stepUpload(false);
    return true;
}

bool SdlRenderer::continuePreparing() {
    return uploading_ && stepUpload(false);
}

bool SdlRenderer::stepUpload(bool whole) {
    RefPtr<Texture> texture = uploading_;
    auto* data = dynamic_cast<TextureData*>(texture->getBackendData());
    SDL_Texture* sdlTexture = data != nullptr ? data->partial(context_) : nullptr;
    // The pixels are kept until the copy is whole; a texture that has none any more was loaded anew.
    const Image* image = sdlTexture != nullptr && !texture->needsDecode() ? &texture->getImage() : nullptr;
    int width = 0;
    int height = 0;
    if (sdlTexture != nullptr) SDL_QueryTexture(sdlTexture, nullptr, nullptr, &width, &height);
    if (image == nullptr || image->getWidth() != width || image->getHeight() != height) {
        if (sdlTexture != nullptr) data->dropPartial();
        uploading_.reset();
        return false;
    }
    int& done = data->partialRows();
    const int rowBytes = width * 4;
    const int stepRows =
        whole ? height : std::max(1, static_cast<int>(uploadStepBytes_ / static_cast<std::size_t>(rowBytes)));
    const int rows = std::min(stepRows, height - done);
    if (!uploadRows(sdlTexture, *image, done, rows)) {
        data->dropPartial();
        uploading_.reset();
        return false;
    }
    done += rows;
    if (done == height) {
        data->completePartial();
        uploading_.reset();
        texture->releasePixels();
    }
    return true;
}

SdlRenderer::TextureData& SdlRenderer::dataFor(Texture* texture) {
    auto* data = dynamic_cast<TextureData*>(texture->getBackendData());
    if (data == nullptr || data->empty()) {
        auto made = std::make_unique<TextureData>();
        data = made.get();
        texture->setBackendData(std::move(made));
    }
    return *data;
}

SDL_Texture* SdlRenderer::textureFor(Texture* texture) {
    if (texture == nullptr) return nullptr;
    // Drawn before its copy was whole: finished now, never shown in part.
    if (uploading_.get() == texture) stepUpload(true);
    auto* data = dynamic_cast<TextureData*>(texture->getBackendData());
    if (data != nullptr) {
        if (SDL_Texture* made = data->find(context_)) return made;
    }
    // Waits for a decode still under way.
    const Image& image = texture->getImage();
    if (image.isEmpty()) return nullptr;
    SDL_Texture* sdlTexture = textureScale_ < 1.0f ? makeSmallerTexture(image) : makeTexture(image);
    if (sdlTexture == nullptr) {
        ENGINE_LOG("Renderer: cannot make a texture of %dx%d: %s", image.getWidth(), image.getHeight(),
                   SDL_GetError());
        return nullptr;
    }
    // The backend data may have changed while the pixels were decoded; one left with nothing (textures
    // lost) is made anew.
    dataFor(texture).add(context_, sdlTexture);
    // SDL holds the pixels now; a picture from a file can be read again should they be needed.
    texture->releasePixels();
    return sdlTexture;
}

SDL_Texture* SdlRenderer::mirroredTexture(Texture* texture, SDL_Texture* upright, int flip) {
    SDL_Texture** kept = dataFor(texture).mirrored(context_, static_cast<SDL_RendererFlip>(flip));
    if (kept == nullptr) return nullptr;
    if (*kept != nullptr) return *kept;
    int width = 0;
    int height = 0;
    SDL_QueryTexture(upright, nullptr, nullptr, &width, &height);
    SDL_Texture* made = newTexture(width, height);
    if (made == nullptr) return nullptr;
    flush();
    void* from = nullptr;
    void* to = nullptr;
    int fromPitch = 0;
    int toPitch = 0;
    if (SDL_LockTexture(upright, nullptr, &from, &fromPitch) != 0) {
        SDL_DestroyTexture(made);
        return nullptr;
    }
    if (SDL_LockTexture(made, nullptr, &to, &toPitch) != 0) {
        SDL_UnlockTexture(upright);
        SDL_DestroyTexture(made);
        return nullptr;
    }
    const bool across = (flip & SDL_FLIP_HORIZONTAL) != 0;
    const bool upDown = (flip & SDL_FLIP_VERTICAL) != 0;
    for (int y = 0; y < height; ++y) {
        const auto* row =
            static_cast<const std::uint32_t*>(from) + static_cast<std::ptrdiff_t>(y) * (fromPitch / 4);
        auto* out = static_cast<std::uint32_t*>(to) +
                    static_cast<std::ptrdiff_t>(upDown ? height - 1 - y : y) * (toPitch / 4);
        if (across) {
            std::reverse_copy(row, row + width, out);
        } else {
            std::copy(row, row + width, out);
        }
    }
    SDL_UnlockTexture(made);
    SDL_UnlockTexture(upright);
    *kept = made;
    return made;
}

bool SdlRenderer::blendPicture(SDL_Texture* sdlTexture, const SDL_Rect& source, const SDL_Rect& destination) {
    if (source.w != destination.w || source.h != destination.h) return false; // SDL scales those
    const PictureRowBlend rowBlend = sdlPictureRowBlend();
    if (rowBlend == nullptr) return false;
    flush();
    SDL_RenderFlush(context_->renderer);
    int width = 0;
    int height = 0;
    SDL_QueryTexture(sdlTexture, nullptr, nullptr, &width, &height);
    // Clipped as SDL_BlitSurface clips: to the picture, then to the output's clip.
    SDL_Rect from = source;
    SDL_Rect to = destination;
    SDL_Rect picture{0, 0, width, height};
    if (!SDL_IntersectRect(&from, &picture, &from)) return true;
    to.x += from.x - source.x;
    to.y += from.y - source.y;
    to.w = from.w;
    to.h = from.h;
    const SDL_Rect whole{0, 0, surface_->w, surface_->h};
    SDL_Rect clip = whole;
    if (!clips_.empty()) {
        const SDL_Rect inner{clips_.back().x, clips_.back().y, clips_.back().w, clips_.back().h};
        if (!SDL_IntersectRect(&inner, &whole, &clip)) return true;
    }
    SDL_Rect shown;
    if (!SDL_IntersectRect(&to, &clip, &shown)) return true;
    from.x += shown.x - to.x;
    from.y += shown.y - to.y;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(sdlTexture, nullptr, &pixels, &pitch) != 0) return false;
    const auto* in =
        static_cast<const std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(from.y) * pitch + from.x * 4;
    auto* out = static_cast<std::uint8_t*>(surface_->pixels) +
                static_cast<std::ptrdiff_t>(shown.y) * surface_->pitch + shown.x * 4;
    for (int y = 0; y < shown.h; ++y, in += pitch, out += surface_->pitch)
        rowBlend(out, in, static_cast<std::size_t>(shown.w) * 4);
    SDL_UnlockTexture(sdlTexture);
    return true;
}

SDL_Texture* SdlRenderer::newTexture(int width, int height) {
    // A software renderer's streaming texture is its picture itself, locked in place: this renderer reads
    // it to blend and mirror pictures on its own.
    const int access = software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
    SDL_Texture* sdlTexture = SDL_CreateTexture(context_->renderer, textureFormat_, access, width, height);
    if (sdlTexture != nullptr)
        SDL_SetTextureScaleMode(sdlTexture, software_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    return sdlTexture;
}

SDL_Texture* SdlRenderer::makeTexture(const Image& image) {
    SDL_Texture* sdlTexture = newTexture(image.getWidth(), image.getHeight());
    if (sdlTexture == nullptr) return nullptr;
    if (!uploadRows(sdlTexture, image, 0, image.getHeight())) {
        SDL_DestroyTexture(sdlTexture);
        return nullptr;
    }
    return sdlTexture;
}

bool SdlRenderer::uploadRows(SDL_Texture* sdlTexture, const Image& image, int top, int rows) const {
    const int rowBytes = image.getWidth() * 4;
    const auto rowsFrom = [&](int row) {
        return image.getData() + static_cast<std::size_t>(row) * static_cast<std::size_t>(rowBytes);
    };
    if (textureFormat_ == SDL_PIXELFORMAT_RGBA32) {
        const SDL_Rect rect{0, top, image.getWidth(), rows};
        return SDL_UpdateTexture(sdlTexture, &rect, rowsFrom(top), rowBytes) == 0;
    }
    // Converted a band of rows at a time: no second copy of the whole picture.
    constexpr int kBandBytes = 1 << 18;
    const int bandRows = std::min(rows, std::max(1, kBandBytes / rowBytes));
    std::vector<std::uint8_t> band(static_cast<std::size_t>(bandRows) * static_cast<std::size_t>(rowBytes));
    for (int row = top; row < top + rows; row += bandRows) {
        const int count = std::min(bandRows, top + rows - row);
        if (SDL_ConvertPixels(image.getWidth(), count, SDL_PIXELFORMAT_RGBA32, rowsFrom(row), rowBytes,
                              textureFormat_, band.data(), rowBytes) != 0) {
            return false;
        }
        const SDL_Rect rect{0, row, image.getWidth(), count};
        if (SDL_UpdateTexture(sdlTexture, &rect, band.data(), rowBytes) != 0) return false;
    }
    return true;
}

SDL_Texture* SdlRenderer::makeSmallerTexture(const Image& image) {
    // SDL only reads through this pointer.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.getData()),
                                                             image.getWidth(), image.getHeight(), 32,
                                                             image.getWidth() * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* converted =
        source != nullptr ? SDL_ConvertSurfaceFormat(source, textureFormat_, 0) : nullptr;
    SDL_FreeSurface(source);
    if (converted == nullptr) return nullptr;
    // Pictures made smaller once here are then copied 1:1, which is many times cheaper than a scaled copy.
    const int width =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(image.getWidth()) * textureScale_)));
    const int height =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(image.getHeight()) * textureScale_)));
    SDL_Surface* smaller = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, textureFormat_);
    if (smaller != nullptr && SDL_SoftStretchLinear(converted, nullptr, smaller, nullptr) == 0) {
        SDL_FreeSurface(converted);
        converted = smaller;
    } else {
        SDL_FreeSurface(smaller);
    }
    SDL_Texture* sdlTexture = newTexture(converted->w, converted->h);
    if (sdlTexture != nullptr) SDL_UpdateTexture(sdlTexture, nullptr, converted->pixels, converted->pitch);
    SDL_FreeSurface(converted);
    return sdlTexture;
}

void SdlRenderer::drawQuad(Texture* texture, const Vertex (&quad)[4], BlendMode blend) {
    bool anyVisible = false;
    bool allOpaque = true;
    for (const Vertex& vertex : quad) {
        anyVisible = anyVisible || vertex.color.a != 0;
        allOpaque = allOpaque && vertex.color.a == 255;
    }
    if (!anyVisible) return;

    SDL_Vertex mapped[4];
    float minX = quad[0].x, minY = quad[0].y, maxX = quad[0].x, maxY = quad[0].y;
    for (int i = 0; i < 4; ++i) {
        const Vertex& p = quad[i];
        Color4B color = quad[i].color;
        // Source factor zero, destination one minus source alpha: the same picture as black drawn normally.
        if (blend == BlendMode::Silhouette) color = {0, 0, 0, color.a};
        mapped[i] = SDL_Vertex{{p.x, p.y}, {color.r, color.g, color.b, color.a}, {quad[i].u, quad[i].v}};
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    if (maxX <= 0.0f || maxY <= 0.0f || minX >= outputWidth_ || minY >= outputHeight_) return;
    snapToBounds(mapped, minX, maxX, minY, maxY);

    SDL_Rect filled;
    if (texture == nullptr && surface_ != nullptr && blend == BlendMode::Normal && !allOpaque &&
        findFilledRect(mapped, minX, maxX, minY, maxY, filled)) {
        flush();
        SDL_RenderFlush(context_->renderer);
        const SDL_Rect clip =
            clips_.empty() ? SDL_Rect{0, 0, surface_->w, surface_->h}
                           : SDL_Rect{clips_.back().x, clips_.back().y, clips_.back().w, clips_.back().h};
        blendFill(surface_, filled, clip, mapped[0].color);
        ++drawCalls_;
        return;
    }

    SDL_Texture* sdlTexture = textureFor(texture);
    if (texture != nullptr && sdlTexture == nullptr) return;
    if (software_ && sdlTexture != nullptr) snapToTexels(mapped, sdlTexture);

    SDL_BlendMode sdlBlend = SDL_BLENDMODE_BLEND;
    if (blend == BlendMode::Additive) {
        sdlBlend = SDL_BLENDMODE_ADD;
    } else if (allOpaque && blend == BlendMode::Normal && (texture == nullptr || !texture->hasAlpha())) {
        // Opaque over anything is a copy, which the software renderer does much faster than a blend.
        sdlBlend = SDL_BLENDMODE_NONE;
    }

    TurnedCopy copy;
    if (software_ && sdlTexture != nullptr && findTurnedCopy(mapped, sdlTexture, copy)) {
        // A mirrored picture is drawn upright from a mirrored copy made once: for each mirrored copy SDL's
        // software renderer makes, clears and fills a temporary picture (a pillar's cost 0.5 ms a frame).
        SDL_Texture* mirrored = copy.angle == 0.0 ? mirroredTexture(texture, sdlTexture, copy.flip) : nullptr;
        if (mirrored == nullptr) {
            flush();
            SDL_SetTextureBlendMode(sdlTexture, sdlBlend);
            SDL_SetTextureColorMod(sdlTexture, mapped[0].color.r, mapped[0].color.g, mapped[0].color.b);
            SDL_SetTextureAlphaMod(sdlTexture, mapped[0].color.a);
            SDL_RenderCopyExF(context_->renderer, sdlTexture, &copy.source, &copy.destination, copy.angle,
                              &copy.centre, copy.flip);
            SDL_SetTextureColorMod(sdlTexture, 255, 255, 255);
            SDL_SetTextureAlphaMod(sdlTexture, 255);
            ++drawCalls_;
            return;
        }
        for (SDL_Vertex& v : mapped) {
            if ((copy.flip & SDL_FLIP_HORIZONTAL) != 0) v.tex_coord.x = 1.0f - v.tex_coord.x;
            if ((copy.flip & SDL_FLIP_VERTICAL) != 0) v.tex_coord.y = 1.0f - v.tex_coord.y;
        }
        sdlTexture = mirrored;
    }
    SDL_Rect source;
    SDL_Rect destination;
    // SDL blends a picture over the output a pixel at a time; this renderer does it a row of vector
    // operations at a time, to the same bytes.
    if (surface_ != nullptr && sdlTexture != nullptr && sdlBlend == SDL_BLENDMODE_BLEND &&
        blend == BlendMode::Normal && allOpaque && isWhite(mapped[0].color) &&
        findUprightCopy(mapped, sdlTexture, source, destination) &&
        blendPicture(sdlTexture, source, destination)) {
        ++drawCalls_;
        return;
    }
    // An upright opaque copy overwrites every pixel of its rectangle (SDL's picture of the geometry).
    if (clearPending_ && clips_.empty() && sdlBlend == SDL_BLENDMODE_NONE && sdlTexture != nullptr &&
        findUprightCopy(mapped, sdlTexture, source, destination)) {
        if (coveringCount_ < covering_.size())
            covering_[coveringCount_] = Clip{destination.x, destination.y, destination.w, destination.h};
        ++coveringCount_;
    }
    if (sdlTexture != batchTexture_ || static_cast<int>(sdlBlend) != batchBlend_) {
        flush();
        batchTexture_ = sdlTexture;
        batchBlend_ = static_cast<int>(sdlBlend);
    }
    const int base = static_cast<int>(context_->vertices.size());
    context_->vertices.insert(context_->vertices.end(), std::begin(mapped), std::end(mapped));
    // Two triangles sharing the diagonal, starting at the upper left: SDL's software path turns such an
    // axis-aligned pair into a blit, and samples the texture unevenly for other orders (SDL 2.26).
    const int corners[6] = {3, 0, 1, 3, 1, 2};
    for (int corner : corners)
        context_->indices.push_back(base + corner);
}

void SdlRenderer::flush() {
    if (clearPending_) {
        if (coveredByOpaqueCopies()) {
            clearPending_ = false;
        } else {
            clearNow();
        }
    }
    if (context_->indices.empty()) return;
    SDL_Renderer* renderer = context_->renderer;
    const auto sdlBlend = static_cast<SDL_BlendMode>(batchBlend_);
    if (batchTexture_ != nullptr) {
        SDL_SetTextureBlendMode(batchTexture_, sdlBlend);
    } else {
        SDL_SetRenderDrawBlendMode(renderer, sdlBlend);
    }
    if (SDL_RenderGeometry(renderer, batchTexture_, context_->vertices.data(),
                           static_cast<int>(context_->vertices.size()), context_->indices.data(),
                           static_cast<int>(context_->indices.size())) != 0) {
        ENGINE_LOG("Renderer: %s", SDL_GetError());
    }
    ++drawCalls_;
    context_->vertices.clear();
    context_->indices.clear();
}

void SdlRenderer::endFrame() {
    flush();
    batchTexture_ = nullptr;
    batchBlend_ = -1;
    lastFrameDrawCalls_ = drawCalls_;
    if (surface_ == nullptr) return;
    // The software renderer queues commands until it is asked for its pixels or to present.
    SDL_RenderFlush(context_->renderer);
}

void SdlRenderer::pushClip(const Rect& framePixels) {
    flush();
    clips_.push_back(ClipRect::covering(framePixels, clips_.empty() ? nullptr : &clips_.back()));
    applyClip();
}

void SdlRenderer::popClip() {
    if (clips_.empty()) return;
    flush();
    clips_.pop_back();
    applyClip();
}

void SdlRenderer::applyClip() const {
    if (clips_.empty()) {
        SDL_RenderSetClipRect(context_->renderer, nullptr);
        return;
    }
    const Clip& clip = clips_.back();
    // A clip that hides everything is set one pixel outside the output, so that no backend can take an
    // empty rectangle for "no clip".
    const SDL_Rect rect =
        clip.w > 0 && clip.h > 0 ? SDL_Rect{clip.x, clip.y, clip.w, clip.h} : SDL_Rect{-2, -2, 1, 1};
    SDL_RenderSetClipRect(context_->renderer, &rect);
}

void SdlRenderer::present() {
    if (surface_ == nullptr) SDL_RenderPresent(context_->renderer);
}

bool SdlRenderer::readPixels(Image& out) const {
    const Size output = getOutputSize();
    const int width = static_cast<int>(output.width);
    const int height = static_cast<int>(output.height);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    if (SDL_RenderReadPixels(context_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), width * 4) !=
        0) {
        ENGINE_LOG("Renderer: cannot read pixels: %s", SDL_GetError());
        return false;
    }
    return out.initWithRawData(pixels.data(), width, height);
}

} // namespace engine

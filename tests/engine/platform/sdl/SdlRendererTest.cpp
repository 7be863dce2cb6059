#include "engine/platform/sdl/SdlRenderer.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/NotificationCenter.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace engine {
namespace {

// A quad from (x0, y0) to (x1, y1) in output pixels (y down), whole texture, one colour.
void quadAt(Vertex (&q)[4], float x0, float y0, float x1, float y1, Color4B color) {
    q[0] = {x0, y1, 0.0f, 1.0f, color}; // lower left
    q[1] = {x1, y1, 1.0f, 1.0f, color};
    q[2] = {x1, y0, 1.0f, 0.0f, color};
    q[3] = {x0, y0, 0.0f, 0.0f, color};
}

RefPtr<Texture> solid(Color4B color, int width = 4, int height = 4) {
    Image image;
    image.initWithColor(width, height, color);
    return Texture::createWithImage(std::move(image));
}

void expectNear(Color4B actual, Color4B expected, int tolerance, const char* what) {
    EXPECT_LE(std::abs(actual.r - expected.r), tolerance) << what << " r " << int(actual.r);
    EXPECT_LE(std::abs(actual.g - expected.g), tolerance) << what << " g " << int(actual.g);
    EXPECT_LE(std::abs(actual.b - expected.b), tolerance) << what << " b " << int(actual.b);
}

class SdlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderer_ = SdlRenderer::createOffscreen(40, 20);
        ASSERT_NE(renderer_, nullptr);
        renderer_->setClearColor({0, 0, 255, 255});
    }

    Image frame() {
        Image image;
        EXPECT_TRUE(renderer_->readPixels(image));
        return image;
    }

    std::unique_ptr<SdlRenderer> renderer_;
};

TEST_F(SdlRendererTest, BlendModesGiveTheirColours) {
    struct Case {
        const char* what;
        Color4B texel;
        Color4B vertex;
        BlendMode blend;
        Color4B expected; // over the blue clear colour
    };
    const Case cases[] = {
        {"opaque", {255, 255, 255, 255}, {255, 0, 0, 255}, BlendMode::Normal, {255, 0, 0, 255}},
        {"tint multiplies", {200, 100, 255, 255}, {255, 128, 0, 255}, BlendMode::Normal, {200, 50, 0, 255}},
        {"half opacity", {255, 255, 255, 255}, {255, 0, 0, 128}, BlendMode::Normal, {128, 0, 127, 255}},
        {"half-transparent texel",
         {0, 255, 0, 128},
         {255, 255, 255, 255},
         BlendMode::Normal,
         {0, 128, 127, 255}},
        {"additive", {255, 0, 0, 255}, {255, 255, 255, 128}, BlendMode::Additive, {128, 0, 255, 255}},
        {"silhouette opaque",
         {255, 255, 255, 255},
         {255, 255, 255, 255},
         BlendMode::Silhouette,
         {0, 0, 0, 255}},
        {"silhouette half",
         {255, 255, 255, 128},
         {255, 255, 255, 255},
         BlendMode::Silhouette,
         {0, 0, 127, 255}},
    };
    for (const Case& c : cases) {
        RefPtr<Texture> texture = solid(c.texel);
        renderer_->beginFrame();
        Vertex q[4];
        quadAt(q, 10, 5, 30, 15, c.vertex);
        renderer_->drawQuad(texture.get(), q, c.blend);
        renderer_->endFrame();
        const Image image = frame();
        expectNear(image.getPixel(20, 10), c.expected, 2, c.what);
        expectNear(image.getPixel(5, 10), {0, 0, 255, 255}, 0, c.what);
    }
}

TEST_F(SdlRendererTest, UntexturedQuadFillsWithItsColour) {
    renderer_->beginFrame();
    Vertex q[4];
    quadAt(q, 0, 0, 20, 20, {0, 255, 0, 255});
    renderer_->drawQuad(nullptr, q, BlendMode::Normal);
    renderer_->endFrame();
    const Image image = frame();
    expectNear(image.getPixel(10, 10), {0, 255, 0, 255}, 0, "inside");
    expectNear(image.getPixel(30, 10), {0, 0, 255, 255}, 0, "outside");
}

// Pixels of every shade from a seed; opaque, or with alpha cycling through wholly clear, opaque and between.
Image noiseImage(int width, int height, std::uint32_t seed, bool opaque) {
    Image image;
    image.initWithColor(width, height, {0, 0, 0, 255});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const std::uint8_t cycled[3] = {static_cast<std::uint8_t>(seed >> 4), 0, 255};
            image.setPixel(x, y,
                           {static_cast<std::uint8_t>(seed >> 24), static_cast<std::uint8_t>(seed >> 16),
                            static_cast<std::uint8_t>(seed >> 8),
                            opaque ? std::uint8_t{255} : cycled[x % 3]});
        }
    }
    image.setPixel(0, 0, {255, 255, 255, 255});
    image.setPixel(1, 0, {0, 0, 0, 255});
    return image;
}

// SDL's software renderer alone over a 40x20 output in the offscreen renderer's format, as this renderer
// drew through it before blending some quads itself: a background copied, then geometry in the same
// triangle order.
class SdlOnly {
public:
    explicit SdlOnly(const Image& background) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 40, 20, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        background_ = texture(background);
    }
    ~SdlOnly() {
        for (SDL_Texture* made : textures_)
            SDL_DestroyTexture(made);
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    // A texture of image in the output's format, as this renderer makes them.
    SDL_Texture* texture(const Image& image) {
        SDL_Texture* made = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                              image.getWidth(), image.getHeight());
        std::vector<std::uint8_t> converted(image.getDataLength());
        SDL_ConvertPixels(image.getWidth(), image.getHeight(), SDL_PIXELFORMAT_ABGR8888, image.getData(),
                          image.getWidth() * 4, SDL_PIXELFORMAT_ARGB8888, converted.data(),
                          image.getWidth() * 4);
        SDL_UpdateTexture(made, nullptr, converted.data(), image.getWidth() * 4);
        SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
        textures_.push_back(made);
        return made;
    }
    Image frame(SDL_Texture* picture, const Vertex (&q)[4], const SDL_Rect* clip,
                SDL_BlendMode blend = SDL_BLENDMODE_BLEND) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetTextureBlendMode(background_, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer_, background_, nullptr, nullptr);
        SDL_RenderSetClipRect(renderer_, clip);
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            v[i] = {
                {q[i].x, q[i].y}, {q[i].color.r, q[i].color.g, q[i].color.b, q[i].color.a}, {q[i].u, q[i].v}};
        }
        const int corners[6] = {3, 0, 1, 3, 1, 2};
        if (picture != nullptr) SDL_SetTextureBlendMode(picture, blend);
        SDL_SetRenderDrawBlendMode(renderer_, blend);
        SDL_RenderGeometry(renderer_, picture, v, 4, corners, 6);
        SDL_RenderFlush(renderer_);
        Image out;
        out.initWithColor(40, 20, {0, 0, 0, 0});
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, out.getData(), 40 * 4);
        return out;
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* background_ = nullptr;
    std::vector<SDL_Texture*> textures_;
};

int differingPixels(const Image& a, const Image& b) {
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y) {
        for (int x = 0; x < a.getWidth(); ++x) {
            const Color4B p = a.getPixel(x, y);
            const Color4B q = b.getPixel(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a) ++differing;
        }
    }
    return differing;
}

// A see-through fill of one colour is blended by the renderer itself; it must give SDL's own picture to
// the byte, over every shade, at fractional corners, partly outside the output and inside a clip.
TEST_F(SdlRendererTest, SeeThroughFillsMatchSdlsOwn) {
    const Image noise = noiseImage(40, 20, 12345, true);
    RefPtr<Texture> background = Texture::createWithImage(noise);
    SdlOnly sdl(noise);

    struct Case {
        const char* what;
        float x0, y0, x1, y1;
        Color4B color;
        bool clipped; // inside x 8..30, y 3..17
    };
    const Case cases[] = {
        {"whole output, dimmed", 0, 0, 40, 20, {0, 0, 0, 160}, false},
        {"bright, barely there", 2, 1, 38, 19, {255, 255, 255, 1}, false},
        {"coloured, fractional corners", 3.5f, 2.25f, 29.75f, 17.6f, {200, 90, 17, 97}, false},
        {"beyond the output", -50, -50, 1130, 1970, {20, 40, 60, 254}, false},
        {"odd width, inside a clip", 1, 1, 38, 19, {128, 255, 0, 128}, true},
    };
    const SDL_Rect clip{8, 3, 22, 14};
    for (const Case& c : cases) {
        Vertex q[4];
        quadAt(q, c.x0, c.y0, c.x1, c.y1, c.color);
        Vertex whole[4];
        quadAt(whole, 0, 0, 40, 20, {255, 255, 255, 255});
        renderer_->beginFrame();
        renderer_->drawQuad(background.get(), whole, BlendMode::Normal);
        if (c.clipped) renderer_->pushClip(Rect{8, 3, 22, 14});
        renderer_->drawQuad(nullptr, q, BlendMode::Normal);
        if (c.clipped) renderer_->popClip();
        renderer_->endFrame();
        EXPECT_EQ(differingPixels(frame(), sdl.frame(nullptr, q, c.clipped ? &clip : nullptr)), 0) << c.what;
    }
}

// A see-through picture copied 1:1 is blended by the renderer itself: SDL's own picture to the byte, for
// clear, opaque and partly see-through pixels over every shade, at whole and fractional corners, partly
// outside the output, inside a clip, a part of the picture, and mirrored.
TEST_F(SdlRendererTest, PicturesBlendedOneToOneMatchSdlsOwn) {
    const Image noise = noiseImage(40, 20, 12345, true);
    const Image art = noiseImage(16, 12, 777, false);
    Image mirroredArt;
    mirroredArt.initWithColor(16, 12, {0, 0, 0, 0});
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x)
            mirroredArt.setPixel(15 - x, y, art.getPixel(x, y));
    }
    RefPtr<Texture> background = Texture::createWithImage(noise);
    RefPtr<Texture> picture = Texture::createWithImage(art);
    SdlOnly sdl(noise);
    SDL_Texture* sdlPicture = sdl.texture(art);
    SDL_Texture* sdlMirrored = sdl.texture(mirroredArt);

    struct Case {
        const char* what;
        float x0, y0;
        float u0, v0, u1, v1; // the part shown; u0 > u1 mirrors it
        bool clipped;         // inside x 8..30, y 3..17
    };
    const Case cases[] = {
        {"whole pixels", 5, 4, 0, 0, 1, 1, false},
        {"fractional corner", 3.5f, 2.25f, 0, 0, 1, 1, false},
        {"beyond the left and top", -5.5f, -3.25f, 0, 0, 1, 1, false},
        {"beyond the right and bottom", 30.75f, 15.5f, 0, 0, 1, 1, false},
        {"inside a clip", 2, 2, 0, 0, 1, 1, true},
        {"part of the picture", 10, 6, 0.25f, 0.25f, 0.75f, 0.75f, false},
        {"mirrored", 12.5f, 3, 1, 0, 0, 1, false},
    };
    const SDL_Rect clip{8, 3, 22, 14};
    for (const Case& c : cases) {
        const float width = std::fabs(c.u1 - c.u0) * 16.0f;
        const float height = (c.v1 - c.v0) * 12.0f;
        const Color4B white{255, 255, 255, 255};
        Vertex q[4];
        q[0] = {c.x0, c.y0 + height, c.u0, c.v1, white};
        q[1] = {c.x0 + width, c.y0 + height, c.u1, c.v1, white};
        q[2] = {c.x0 + width, c.y0, c.u1, c.v0, white};
        q[3] = {c.x0, c.y0, c.u0, c.v0, white};
        Vertex whole[4];
        quadAt(whole, 0, 0, 40, 20, white);
        renderer_->beginFrame();
        renderer_->drawQuad(background.get(), whole, BlendMode::Normal);
        if (c.clipped) renderer_->pushClip(Rect{8, 3, 22, 14});
        renderer_->drawQuad(picture.get(), q, BlendMode::Normal);
        if (c.clipped) renderer_->popClip();
        renderer_->endFrame();
        const bool mirrored = c.u0 > c.u1;
        Vertex upright[4];
        std::copy(std::begin(q), std::end(q), std::begin(upright));
        if (mirrored) {
            for (Vertex& v : upright)
                v.u = 1.0f - v.u;
        }
        const Image theirs =
            sdl.frame(mirrored ? sdlMirrored : sdlPicture, upright, c.clipped ? &clip : nullptr);
        EXPECT_EQ(differingPixels(frame(), theirs), 0) << c.what;
    }
}

// Upright pictures, 1:1 and scaled, are copied by the renderer itself: SDL's own picture of the geometry
// to the byte, scaled up and down, crossing each edge of the output (SDL scales those whole through a
// temporary picture first), inside a clip (clipped in fractions of a pixel), tinted, see-through, added and
// opaque.
TEST_F(SdlRendererTest, CopiesMatchSdlsOwn) {
    const Image noise = noiseImage(40, 20, 4242, true);
    const Image seeThrough = noiseImage(16, 12, 99, false);
    const Image opaque = noiseImage(16, 12, 5150, true);
    RefPtr<Texture> background = Texture::createWithImage(noise);
    RefPtr<Texture> seeThroughPicture = Texture::createWithImage(seeThrough);
    RefPtr<Texture> opaquePicture = Texture::createWithImage(opaque);
    SdlOnly sdl(noise);
    SDL_Texture* sdlSeeThrough = sdl.texture(seeThrough);
    SDL_Texture* sdlOpaque = sdl.texture(opaque);

    struct Case {
        const char* what;
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;
        Color4B color;
        BlendMode blend;
        bool opaquePicture;
        bool clipped; // inside x 8..30, y 3..17
    };
    const Color4B white{255, 255, 255, 255};
    const Color4B tint{200, 90, 17, 255};
    const Color4B faded{255, 255, 255, 97};
    const Color4B tintedFaded{30, 250, 128, 160};
    const Case cases[] = {
        {"scaled up", 3, 2, 27, 18, 0, 0, 1, 1, white, BlendMode::Normal, false, false},
        {"scaled down", 5, 4, 13, 10, 0, 0, 1, 1, white, BlendMode::Normal, false, false},
        {"scaled up, fractional corners", 2.5f, 1.75f, 33.25f, 17.5f, 0, 0, 1, 1, white, BlendMode::Normal,
         false, false},
        {"part of the picture, scaled", 4, 3, 34, 15, 0.25f, 0.25f, 0.75f, 1, white, BlendMode::Normal, false,
         false},
        {"scaled beyond the left and top", -7, -5, 21, 13, 0, 0, 1, 1, white, BlendMode::Normal, false,
         false},
        {"scaled beyond the right and bottom", 22, 9, 47, 26, 0, 0, 1, 1, white, BlendMode::Normal, false,
         false},
        {"scaled beyond the edges, inside a clip", -3, -2, 45, 23, 0, 0, 1, 1, white, BlendMode::Normal,
         false, true},
        {"scaled inside a clip", 1, 1, 39, 19, 0, 0, 1, 1, white, BlendMode::Normal, false, true},
        {"scaled, tinted", 3, 2, 31, 17, 0, 0, 1, 1, tint, BlendMode::Normal, false, false},
        {"scaled, see-through", 3, 2, 31, 17, 0, 0, 1, 1, faded, BlendMode::Normal, false, false},
        {"scaled, tinted and see-through, beyond the top", 3, -4, 31, 17, 0, 0, 1, 1, tintedFaded,
         BlendMode::Normal, false, false},
        {"1:1, see-through", 6, 5, 22, 17, 0, 0, 1, 1, faded, BlendMode::Normal, false, false},
        {"1:1, tinted, inside a clip", 2, 1, 18, 13, 0, 0, 1, 1, tint, BlendMode::Normal, false, true},
        {"silhouette, scaled", 3, 2, 31, 17, 0, 0, 1, 1, faded, BlendMode::Silhouette, false, false},
        {"added, scaled", 3, 2, 31, 17, 0, 0, 1, 1, tintedFaded, BlendMode::Additive, false, false},
        {"added, 1:1, beyond the right", 30, 4, 46, 16, 0, 0, 1, 1, white, BlendMode::Additive, false, false},
        {"opaque, scaled", 3, 2, 31, 17, 0, 0, 1, 1, white, BlendMode::Normal, true, false},
        {"opaque, scaled beyond the bottom", 3, 9, 31, 29, 0, 0, 1, 1, white, BlendMode::Normal, true, false},
        {"opaque, 1:1, inside a clip", 4, 2, 20, 14, 0, 0, 1, 1, white, BlendMode::Normal, true, true},
    };
    const SDL_Rect clip{8, 3, 22, 14};
    for (const Case& c : cases) {
        Vertex q[4];
        q[0] = {c.x0, c.y1, c.u0, c.v1, c.color};
        q[1] = {c.x1, c.y1, c.u1, c.v1, c.color};
        q[2] = {c.x1, c.y0, c.u1, c.v0, c.color};
        q[3] = {c.x0, c.y0, c.u0, c.v0, c.color};
        Vertex whole[4];
        quadAt(whole, 0, 0, 40, 20, white);
        renderer_->beginFrame();
        renderer_->drawQuad(background.get(), whole, BlendMode::Normal);
        if (c.clipped) renderer_->pushClip(Rect{8, 3, 22, 14});
        renderer_->drawQuad(c.opaquePicture ? opaquePicture.get() : seeThroughPicture.get(), q, c.blend);
        if (c.clipped) renderer_->popClip();
        renderer_->endFrame();
        // What this renderer hands SDL for such a quad: a silhouette is the picture drawn black, an opaque
        // picture with opaque corners a plain copy.
        Vertex theirs[4];
        std::copy(std::begin(q), std::end(q), std::begin(theirs));
        if (c.blend == BlendMode::Silhouette) {
            for (Vertex& v : theirs)
                v.color = {0, 0, 0, v.color.a};
        }
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        if (c.blend == BlendMode::Additive) blend = SDL_BLENDMODE_ADD;
        if (c.opaquePicture && c.color.a == 255 && c.blend == BlendMode::Normal) blend = SDL_BLENDMODE_NONE;
        const Image expected = sdl.frame(c.opaquePicture ? sdlOpaque : sdlSeeThrough, theirs,
                                         c.clipped ? &clip : nullptr, blend);
        EXPECT_EQ(differingPixels(frame(), expected), 0) << c.what;
    }
}

// A frame whose opaque pictures cover the whole output is not cleared first; one they leave a pixel of
// uncovered (a gap, a width SDL truncates) shows the clear colour there, never the frame before.
TEST_F(SdlRendererTest, OnlyAFrameCoveredByOpaquePicturesGoesUncleared) {
    RefPtr<Texture> green = solid({0, 255, 0, 255});
    struct Corners {
        float x0, y0, x1, y1;
    };
    struct Case {
        const char* what;
        std::vector<Corners> quads;
        int blueColumn; // the one column left uncovered, -1: none
    };
    const Case cases[] = {
        {"two halves", {{0, 0, 20, 20}, {20, 0, 40, 20}}, -1},
        {"a column left out", {{0, 0, 20, 20}, {21, 0, 40, 20}}, 20},
        {"half a pixel short", {{0, 0, 39.5f, 20}}, 39},
        {"beyond every side", {{-10, -10, 50, 30}}, -1},
    };
    for (const Case& c : cases) {
        Vertex q[4];
        renderer_->beginFrame();
        quadAt(q, 0, 0, 40, 20, {255, 0, 0, 255});
        renderer_->drawQuad(nullptr, q, BlendMode::Normal);
        renderer_->endFrame();
        renderer_->beginFrame();
        for (const Corners& r : c.quads) {
            quadAt(q, r.x0, r.y0, r.x1, r.y1, {255, 255, 255, 255});
            renderer_->drawQuad(green.get(), q, BlendMode::Normal);
        }
        renderer_->endFrame();
        const Image image = frame();
        for (int x = 0; x < 40; ++x) {
            const Color4B expected = x == c.blueColumn ? Color4B{0, 0, 255, 255} : Color4B{0, 255, 0, 255};
            expectNear(image.getPixel(x, 10), expected, 0, c.what);
        }
    }
}

// A frame inside a padded sheet whose texture coordinates come out of the float division a hair below its
// first and past-last columns is copied from exactly its own columns: neither the padding beside it nor a
// squeeze of one column too many.
TEST(SdlRendererTexels, AFrameAHairInsideItsColumnsIsCopiedExactly) {
    auto renderer = SdlRenderer::createOffscreen(200, 2);
    ASSERT_NE(renderer, nullptr);
    Image sheet;
    sheet.initWithColor(196, 2, {255, 0, 0, 255}); // the padding
    for (int x = 2; x < 194; ++x) {
        for (int y = 0; y < 2; ++y)
            sheet.setPixel(x, y, {0, 255, static_cast<std::uint8_t>(x), 255});
    }
    RefPtr<Texture> texture = Texture::createWithImage(sheet);
    const float u0 = std::nextafter(2.0f / 196.0f, 0.0f);
    const float u1 = std::nextafter(194.0f / 196.0f, 0.0f);
    const Color4B white{255, 255, 255, 255};
    const Vertex q[4] = {
        {4, 2, u0, 1, white}, {196, 2, u1, 1, white}, {196, 0, u1, 0, white}, {4, 0, u0, 0, white}};
    renderer->beginFrame();
    renderer->drawQuad(texture.get(), q, BlendMode::Normal);
    renderer->endFrame();
    Image image;
    ASSERT_TRUE(renderer->readPixels(image));
    for (int x = 4; x < 196; ++x) {
        const Color4B pixel = image.getPixel(x, 1);
        EXPECT_EQ(pixel.r, 0) << "column " << x;
        EXPECT_EQ(pixel.b, x - 2) << "column " << x;
    }
}

// Nested clips intersect, popping restores the outer one, and a new frame starts unclipped.
TEST_F(SdlRendererTest, ClipsLimitWhatQuadsTouch) {
    renderer_->beginFrame();
    Vertex q[4];
    quadAt(q, 0, 0, 40, 20, {0, 255, 0, 255});
    renderer_->pushClip(Rect{10, 0, 20, 20});
    renderer_->pushClip(Rect{0, 5, 15, 10});
    renderer_->drawQuad(nullptr, q, BlendMode::Normal); // only x 10..15, y 5..15
    renderer_->popClip();
    quadAt(q, 0, 0, 40, 2, {255, 0, 0, 255});
    renderer_->drawQuad(nullptr, q, BlendMode::Normal); // only x 10..30
    renderer_->pushClip(Rect{35, 0, 0, 20});            // empty: hides everything
    renderer_->drawQuad(nullptr, q, BlendMode::Normal);
    renderer_->popClip();
    renderer_->popClip();
    renderer_->endFrame();
    Image image = frame();
    expectNear(image.getPixel(12, 10), {0, 255, 0, 255}, 0, "inside both clips");
    expectNear(image.getPixel(17, 10), {0, 0, 255, 255}, 0, "outside the inner clip");
    expectNear(image.getPixel(5, 10), {0, 0, 255, 255}, 0, "outside the outer clip");
    expectNear(image.getPixel(12, 3), {0, 0, 255, 255}, 0, "above the inner clip");
    expectNear(image.getPixel(25, 1), {255, 0, 0, 255}, 0, "outer clip restored");
    expectNear(image.getPixel(5, 1), {0, 0, 255, 255}, 0, "left of the outer clip");
    expectNear(image.getPixel(36, 1), {0, 0, 255, 255}, 0, "empty clip hides");

    renderer_->pushClip(Rect{0, 0, 1, 1}); // left open: the next frame must not inherit it
    renderer_->endFrame();
    renderer_->beginFrame();
    quadAt(q, 0, 0, 40, 20, {0, 255, 0, 255});
    renderer_->drawQuad(nullptr, q, BlendMode::Normal);
    renderer_->endFrame();
    image = frame();
    expectNear(image.getPixel(30, 15), {0, 255, 0, 255}, 0, "unclipped next frame");
}

TEST_F(SdlRendererTest, RotatedQuadCoversItsDiamond) {
    RefPtr<Texture> texture = solid({255, 255, 255, 255});
    renderer_->beginFrame();
    // A square turned 45 degrees around (20, 10), corners 8 pixels from the centre.
    Vertex q[4] = {{20, 18, 0, 1, {255, 0, 0, 255}},
                   {28, 10, 1, 1, {255, 0, 0, 255}},
                   {20, 2, 1, 0, {255, 0, 0, 255}},
                   {12, 10, 0, 0, {255, 0, 0, 255}}};
    renderer_->drawQuad(texture.get(), q, BlendMode::Normal);
    renderer_->endFrame();
    const Image image = frame();
    expectNear(image.getPixel(20, 10), {255, 0, 0, 255}, 0, "centre");
    expectNear(image.getPixel(13, 3), {0, 0, 255, 255}, 0, "outside the diamond, inside its box");
}

// A float transform leaves a picture turned half a turn (or mirrored) a ten-thousandth of a pixel off
// square; it must come out exactly as the square quad does, not filled triangle by triangle.
TEST_F(SdlRendererTest, QuadsAHairOffSquareDrawAsSquareOnes) {
    Image page;
    page.initWithColor(8, 4, {0, 0, 0, 255});
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x)
            page.setPixel(
                x, y,
                {static_cast<std::uint8_t>(30 * x + 10), static_cast<std::uint8_t>(60 * y + 20), 90, 255});
    }
    RefPtr<Texture> texture = Texture::createWithImage(page);
    const Color4B white{255, 255, 255, 255};
    struct Case {
        const char* what;
        bool turned; // half a turn: upper left texel at the lower right
    };
    const Case cases[] = {{"upright", false}, {"half a turn", true}};
    for (const Case& c : cases) {
        Image square;
        Image off;
        for (const float hair : {0.0f, 1.2e-4f}) {
            Vertex q[4];
            quadAt(q, 5.5f, 3.25f, 29.5f, 15.25f, white);
            if (c.turned) {
                for (Vertex& v : q) {
                    v.u = 1.0f - v.u;
                    v.v = 1.0f - v.v;
                }
            }
            q[1].x -= hair;
            q[2].y += hair;
            renderer_->beginFrame();
            renderer_->drawQuad(texture.get(), q, BlendMode::Normal);
            renderer_->endFrame();
            (hair == 0.0f ? square : off) = frame();
        }
        int differing = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 40; ++x) {
                const Color4B a = square.getPixel(x, y);
                const Color4B b = off.getPixel(x, y);
                if (a.r != b.r || a.g != b.g || a.b != b.b) ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << c.what;
    }
}

// Quads SDL draws (here turned ones: upright copies are the blender's, a call each) go out in runs.
TEST_F(SdlRendererTest, BatchesByTextureAndSkipsWhatCannotShow) {
    RefPtr<Texture> a = solid({255, 0, 0, 255});
    RefPtr<Texture> b = solid({0, 255, 0, 255});
    struct Case {
        const char* what;
        std::vector<int> textures; // 0 = a, 1 = b, 2 = invisible quad, 3 = off-screen quad
        unsigned drawCalls;
    };
    const Case cases[] = {
        {"one texture", {0, 0, 0, 0}, 1}, {"alternating", {0, 1, 0}, 3},
        {"runs", {0, 0, 1, 1}, 2},        {"skipped quads do not break a run", {0, 2, 3, 0}, 1},
        {"nothing visible", {2, 3}, 0},
    };
    for (const Case& c : cases) {
        renderer_->beginFrame();
        for (int kind : c.textures) {
            Vertex q[4];
            const Color4B color{255, 255, 255, static_cast<std::uint8_t>(kind == 2 ? 0 : 255)};
            const float left = kind == 3 ? 50.0f : 0.0f;
            q[0] = {left + 5, 10, 0, 1, color};
            q[1] = {left + 10, 5, 1, 1, color};
            q[2] = {left + 5, 0, 1, 0, color};
            q[3] = {left, 5, 0, 0, color};
            renderer_->drawQuad(kind == 1 ? b.get() : a.get(), q, BlendMode::Normal);
        }
        renderer_->endFrame();
        EXPECT_EQ(renderer_->getDrawCallCount(), c.drawCalls) << c.what;
    }
}

TEST(SdlRendererLifetime, TexturesOutliveTheirRendererAndMoveToANewOne) {
    RefPtr<Texture> texture = solid({255, 0, 0, 255});
    for (int round = 0; round < 2; ++round) {
        auto renderer = SdlRenderer::createOffscreen(8, 8);
        renderer->beginFrame();
        Vertex q[4];
        quadAt(q, 0, 0, 8, 8, {255, 255, 255, 255});
        renderer->drawQuad(texture.get(), q, BlendMode::Normal);
        renderer->endFrame();
        Image image;
        ASSERT_TRUE(renderer->readPixels(image));
        EXPECT_EQ(image.getPixel(4, 4), Color4B(255, 0, 0, 255)) << round;
    }
}

// SDL says the textures were lost: every picture file is read again, textures made in memory are made
// again on their next draw, and the come-to-foreground notification goes out, once per event.
// A picture from a file is held by each renderer that drew it, once: its pixels are let go after the
// upload, a second renderer reads the file again, and the first keeps its own copy until it is unloaded.
TEST(SdlRendererUploads, EachRendererKeepsItsCopyAndThePixelsAreLetGo) {
    SdlImageCodec::install();
    AutoreleasePool pool;
    const std::filesystem::path page =
        std::filesystem::temp_directory_path() / ("uploads-" + std::to_string(::getpid()) + ".png");
    {
        Image image;
        image.initWithColor(4, 4, {255, 0, 0, 255});
        ASSERT_TRUE(image.saveToFile(page.string()));
    }
    std::string reason;
    RefPtr<Texture> texture = Texture::createWithFile(page.string(), reason);
    ASSERT_TRUE(texture) << reason;
    auto window = SdlRenderer::createOffscreen(4, 4);
    auto other = SdlRenderer::createOffscreen(4, 4);
    auto draw = [&](SdlRenderer& renderer) {
        renderer.beginFrame();
        Vertex q[4];
        quadAt(q, 0, 0, 4, 4, {255, 255, 255, 255});
        renderer.drawQuad(texture.get(), q, BlendMode::Normal);
        renderer.endFrame();
        Image image;
        EXPECT_TRUE(renderer.readPixels(image));
        return image.getPixel(1, 1);
    };
    EXPECT_EQ(draw(*window), Color4B(255, 0, 0, 255));
    EXPECT_TRUE(texture->needsDecode()) << "the pixels stayed after the upload";
    EXPECT_EQ(draw(*other), Color4B(255, 0, 0, 255));
    // Unloaded, it holds no copy and keeps its size; its next draws read the file again.
    texture->unload();
    EXPECT_EQ(texture->getBackendData(), nullptr);
    EXPECT_TRUE(texture->needsDecode());
    EXPECT_EQ(texture->getPixelsWide(), 4);
    EXPECT_EQ(draw(*window), Color4B(255, 0, 0, 255));
    EXPECT_EQ(draw(*other), Color4B(255, 0, 0, 255));
    // With the file gone, only a renderer that kept its copy can still draw the picture.
    std::filesystem::remove(page);
    EXPECT_EQ(draw(*window), Color4B(255, 0, 0, 255));
    EXPECT_EQ(draw(*other), Color4B(255, 0, 0, 255));
}

// A picture larger than the upload step is copied a step a frame; drawn before the last step, it is
// finished then and shows whole, never in part.
TEST(SdlRendererUploads, ALargePictureIsCopiedInStepsAndADrawFinishesIt) {
    auto renderer = SdlRenderer::createOffscreen(16, 16);
    ASSERT_NE(renderer, nullptr);
    renderer->setClearColor({0, 0, 255, 255});
    renderer->setUploadStepBytes(std::size_t{16} * 4 * 4); // four rows of the 16x16 picture
    auto draw = [&](Texture* texture) {
        renderer->beginFrame();
        Vertex q[4];
        quadAt(q, 0, 0, 16, 16, {255, 255, 255, 255});
        renderer->drawQuad(texture, q, BlendMode::Normal);
        renderer->endFrame();
        Image image;
        EXPECT_TRUE(renderer->readPixels(image));
        return image;
    };
    struct Case {
        const char* what;
        int stepsBeforeDraw; // continuePreparing calls after prepare
    };
    for (const Case& c :
         {Case{"drawn when copied", 3}, Case{"drawn half-way", 1}, Case{"drawn at once", 0}}) {
        RefPtr<Texture> texture = solid({255, 0, 0, 255}, 16, 16);
        ASSERT_TRUE(renderer->prepare(texture.get())) << c.what;
        for (int i = 0; i < c.stepsBeforeDraw; ++i)
            EXPECT_TRUE(renderer->continuePreparing()) << c.what << i;
        if (c.stepsBeforeDraw == 3) {
            EXPECT_FALSE(renderer->continuePreparing()) << c.what << ": four steps";
        }
        const Image image = draw(texture.get());
        for (const int y : {1, 6, 10, 14}) {
            EXPECT_EQ(image.getPixel(8, y), Color4B(255, 0, 0, 255)) << c.what << y;
        }
        EXPECT_FALSE(renderer->continuePreparing()) << c.what << ": the draw finished the copy";
    }
    // A small picture is copied whole at once.
    RefPtr<Texture> small = solid({0, 255, 0, 255}, 4, 4);
    EXPECT_TRUE(renderer->prepare(small.get()));
    EXPECT_FALSE(renderer->continuePreparing());
}

TEST(SdlRendererLostTextures, EitherResetEventReloadsEveryTextureAndPostsComeToForeground) {
    SdlImageCodec::install();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    AutoreleasePool pool;
    const std::filesystem::path page =
        std::filesystem::temp_directory_path() / ("lost-textures-" + std::to_string(::getpid()) + ".png");
    auto writePage = [&](Color4B color) {
        Image image;
        image.initWithColor(4, 4, color);
        ASSERT_TRUE(image.saveToFile(page.string()));
    };
    writePage({255, 0, 0, 255});
    auto renderer = SdlRenderer::createOffscreen(8, 4);
    ASSERT_NE(renderer, nullptr);
    Texture* fromFile = TextureCache::getInstance().addImage(page.string());
    ASSERT_NE(fromFile, nullptr);
    RefPtr<Texture> inMemory = solid({0, 0, 255, 255});
    auto draw = [&] {
        renderer->beginFrame();
        Vertex q[4];
        quadAt(q, 0, 0, 4, 4, {255, 255, 255, 255});
        renderer->drawQuad(fromFile, q, BlendMode::Normal);
        quadAt(q, 4, 0, 8, 4, {255, 255, 255, 255});
        renderer->drawQuad(inMemory.get(), q, BlendMode::Normal);
        renderer->endFrame();
        Image image;
        EXPECT_TRUE(renderer->readPixels(image));
        return image;
    };
    EXPECT_EQ(draw().getPixel(1, 1), Color4B(255, 0, 0, 255));

    struct Observer : Ref {};
    Observer observer;
    int posted = 0;
    NotificationCenter::getInstance()->addObserver(
        &observer, [&](Ref*) { ++posted; }, Application::kComeToForegroundEvent);
    const Texture::BackendData* uploaded = inMemory->getBackendData();
    writePage({0, 255, 0, 255});
    for (const Uint32 type : {SDL_RENDER_DEVICE_RESET, SDL_RENDER_TARGETS_RESET}) {
        SDL_Event event{};
        event.type = type;
        SDL_PushEvent(&event);
    }
    EXPECT_EQ(posted, 2);
    const Image after = draw();
    EXPECT_EQ(after.getPixel(1, 1), Color4B(0, 255, 0, 255));
    EXPECT_EQ(after.getPixel(5, 1), Color4B(0, 0, 255, 255));
    EXPECT_NE(inMemory->getBackendData(), uploaded);

    NotificationCenter::getInstance()->removeAllObservers(&observer);
    TextureCache::getInstance().removeAllTextures();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    std::filesystem::remove(page);
}

} // namespace
} // namespace engine

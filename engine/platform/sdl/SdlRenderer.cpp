#include "engine/platform/sdl/SdlRenderer.h"

#include "engine/base/Log.h"
#include "engine/render/Texture.h"

#include <SDL.h>
#include <algorithm>
#include <cstring>

namespace engine {

struct SdlRenderer::Context {
    SDL_Renderer* renderer = nullptr;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;

    ~Context() {
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    }
};

// The SDL texture of one engine texture. It may outlive its renderer (a cached texture at exit): SDL frees
// a renderer's textures with it, so then there is nothing left to destroy.
class SdlRenderer::TextureData : public Texture::BackendData {
public:
    TextureData(std::weak_ptr<Context> owner, SDL_Texture* texture)
        : owner_(std::move(owner)), texture_(texture) {}
    ~TextureData() override {
        if (!owner_.expired()) SDL_DestroyTexture(texture_);
    }
    bool belongsTo(const std::shared_ptr<Context>& context) const {
        return !owner_.expired() && owner_.lock() == context;
    }
    SDL_Texture* get() const { return texture_; }

private:
    std::weak_ptr<Context> owner_;
    SDL_Texture* texture_;
};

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
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    SDL_RenderClear(renderer);
}

SDL_Texture* SdlRenderer::textureFor(Texture* texture) {
    if (texture == nullptr) return nullptr;
    auto* data = dynamic_cast<TextureData*>(texture->getBackendData());
    if (data != nullptr && data->belongsTo(context_)) return data->get();

    const Image& image = texture->getImage();
    SDL_Texture* sdlTexture = SDL_CreateTexture(context_->renderer, textureFormat_, SDL_TEXTUREACCESS_STATIC,
                                                image.getWidth(), image.getHeight());
    if (sdlTexture == nullptr) {
        ENGINE_LOG("Renderer: cannot make a texture of %dx%d: %s", image.getWidth(), image.getHeight(),
                   SDL_GetError());
        return nullptr;
    }
    const int pitch = image.getWidth() * 4;
    if (textureFormat_ == SDL_PIXELFORMAT_RGBA32) {
        SDL_UpdateTexture(sdlTexture, nullptr, image.getData(), pitch);
    } else {
        std::vector<std::uint8_t> converted(image.getDataLength());
        SDL_ConvertPixels(image.getWidth(), image.getHeight(), SDL_PIXELFORMAT_RGBA32, image.getData(), pitch,
                          textureFormat_, converted.data(), pitch);
        SDL_UpdateTexture(sdlTexture, nullptr, converted.data(), pitch);
    }
    SDL_SetTextureScaleMode(sdlTexture, software_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    texture->setBackendData(std::make_unique<TextureData>(context_, sdlTexture));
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

    SDL_Texture* sdlTexture = textureFor(texture);
    if (texture != nullptr && sdlTexture == nullptr) return;

    SDL_BlendMode sdlBlend = SDL_BLENDMODE_BLEND;
    if (blend == BlendMode::Additive) {
        sdlBlend = SDL_BLENDMODE_ADD;
    } else if (allOpaque && blend == BlendMode::Normal && (texture == nullptr || !texture->hasAlpha())) {
        // Opaque over anything is a copy, which the software renderer does much faster than a blend.
        sdlBlend = SDL_BLENDMODE_NONE;
    }

    if (sdlTexture != batchTexture_ || static_cast<int>(sdlBlend) != batchBlend_) {
        flush();
        batchTexture_ = sdlTexture;
        batchBlend_ = static_cast<int>(sdlBlend);
    }
    const int base = static_cast<int>(context_->vertices.size());
    context_->vertices.insert(context_->vertices.end(), std::begin(mapped), std::end(mapped));
    // Two triangles sharing the diagonal: SDL's software path turns such an axis-aligned pair into a blit.
    const int corners[6] = {0, 1, 2, 0, 2, 3};
    for (int corner : corners)
        context_->indices.push_back(base + corner);
}

void SdlRenderer::flush() {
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

#include "engine/platform/sdl/SdlRenderer.h"

#include "engine/base/Log.h"
#include "engine/render/QuadGeometry.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/NotificationCenter.h"

#include <SDL.h>
#include <algorithm>
#include <array>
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

using PictureRowBlend = SoftwareBlender::PictureRowBlend;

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
                for (PictureRowBlend candidate : {&SoftwareBlender::blendPictureRowQuotients,
                                                  &SoftwareBlender::blendPictureRowDifference}) {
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
    // Room for a large batch (a burst of particles) from the start, so that the first one of a round does
    // not grow the lists in the middle of its frame.
    constexpr std::size_t kBatchQuads = 1024;
    context_->vertices.reserve(4 * kBatchQuads);
    context_->indices.reserve(6 * kBatchQuads);
    // Textures in the output's own format blit without a per-pixel conversion in the software renderer.
    textureFormat_ = SDL_PIXELFORMAT_RGBA32;
    if (surface_ != nullptr) {
        textureFormat_ = surface_->format->format;
        // Where SDL blends pictures as one of the blender's row blends (every processor seen so far).
        if (const PictureRowBlend rowBlend = sdlPictureRowBlend();
            rowBlend != nullptr && textureFormat_ == SDL_PIXELFORMAT_ARGB8888) {
            blender_ = std::make_unique<SoftwareBlender>(
                SoftwareBlender::Pixels{static_cast<std::uint8_t*>(surface_->pixels), surface_->w,
                                        surface_->h, surface_->pitch},
                rowBlend);
        }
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
    if (blender_) {
        SDL_RenderFlush(context_->renderer);
        blender_->clear(clearColor_);
        return;
    }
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

    Vertex mapped[4];
    QuadGeometry::Bounds bounds{quad[0].x, quad[0].x, quad[0].y, quad[0].y, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        mapped[i] = quad[i];
        // Source factor zero, destination one minus source alpha: the same picture as black drawn normally.
        if (blend == BlendMode::Silhouette) mapped[i].color = {0, 0, 0, quad[i].color.a};
        bounds.left = std::min(bounds.left, quad[i].x);
        bounds.right = std::max(bounds.right, quad[i].x);
        bounds.top = std::min(bounds.top, quad[i].y);
        bounds.bottom = std::max(bounds.bottom, quad[i].y);
    }
    if (bounds.right <= 0.0f || bounds.bottom <= 0.0f || bounds.left >= outputWidth_ ||
        bounds.top >= outputHeight_)
        return;
    QuadGeometry::snapToBounds(mapped, bounds);

    ClipRect filled;
    if (texture == nullptr && blender_ && blend == BlendMode::Normal && !allOpaque &&
        QuadGeometry::findFilledRect(mapped, bounds, filled)) {
        drawOwn();
        blender_->fill(filled, currentClip(), mapped[0].color);
        ++drawCalls_;
        return;
    }

    SDL_Texture* sdlTexture = textureFor(texture);
    if (texture != nullptr && sdlTexture == nullptr) return;
    int textureWidth = 0;
    int textureHeight = 0;
    if (sdlTexture != nullptr) SDL_QueryTexture(sdlTexture, nullptr, nullptr, &textureWidth, &textureHeight);
    if (software_ && sdlTexture != nullptr) QuadGeometry::snapToTexels(mapped, textureWidth, textureHeight);

    SDL_BlendMode sdlBlend = SDL_BLENDMODE_BLEND;
    if (blend == BlendMode::Additive) {
        sdlBlend = SDL_BLENDMODE_ADD;
    } else if (allOpaque && blend == BlendMode::Normal && (texture == nullptr || !texture->hasAlpha())) {
        // Opaque over anything is a copy, which the software renderer does much faster than a blend.
        sdlBlend = SDL_BLENDMODE_NONE;
    }

    QuadGeometry::TurnedCopy turned;
    if (software_ && sdlTexture != nullptr &&
        QuadGeometry::findTurnedCopy(mapped, textureWidth, textureHeight, turned)) {
        // SDL's software renderer draws such geometry wrongly (its blit shortcut ignores the turn and its
        // triangle filler samples unevenly, SDL 2.26). A mirrored picture is drawn upright from a mirrored
        // copy made once: for each mirrored copy SDL makes, clears and fills a temporary picture (a
        // pillar's cost 0.5 ms a frame).
        const int flip =
            (turned.mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (turned.mirrorY ? SDL_FLIP_VERTICAL : 0);
        SDL_Texture* mirrored = turned.quarterTurn ? nullptr : mirroredTexture(texture, sdlTexture, flip);
        if (mirrored == nullptr) {
            flush();
            const SDL_Rect source{turned.source.x, turned.source.y, turned.source.w, turned.source.h};
            const SDL_FRect destination{turned.x, turned.y, turned.w, turned.h};
            const SDL_FPoint centre{turned.centreX, turned.centreY};
            SDL_SetTextureBlendMode(sdlTexture, sdlBlend);
            SDL_SetTextureColorMod(sdlTexture, mapped[0].color.r, mapped[0].color.g, mapped[0].color.b);
            SDL_SetTextureAlphaMod(sdlTexture, mapped[0].color.a);
            SDL_RenderCopyExF(context_->renderer, sdlTexture, &source, &destination,
                              turned.quarterTurn ? 90.0 : 0.0, &centre, static_cast<SDL_RendererFlip>(flip));
            SDL_SetTextureColorMod(sdlTexture, 255, 255, 255);
            SDL_SetTextureAlphaMod(sdlTexture, 255);
            ++drawCalls_;
            return;
        }
        for (Vertex& v : mapped) {
            if (turned.mirrorX) v.u = 1.0f - v.u;
            if (turned.mirrorY) v.v = 1.0f - v.v;
        }
        sdlTexture = mirrored;
    }
    ClipRect source;
    ClipRect destination;
    const bool upright =
        sdlTexture != nullptr &&
        QuadGeometry::findUprightCopy(mapped, textureWidth, textureHeight, source, destination);
    // An upright opaque copy overwrites every pixel of its rectangle (SDL's picture of the geometry).
    if (upright && clearPending_ && clips_.empty() && sdlBlend == SDL_BLENDMODE_NONE) {
        if (coveringCount_ < covering_.size()) covering_[coveringCount_] = destination;
        ++coveringCount_;
    }
    // SDL's software renderer takes an upright copy's geometry as a copy of its rectangle; this renderer
    // makes that copy itself, to the same bytes, without SDL's temporary pictures and blit bookkeeping.
    if (upright && blender_ && copyOwn(sdlTexture, source, destination, sdlBlend, mapped[0].color)) {
        ++drawCalls_;
        return;
    }
    if (sdlTexture != batchTexture_ || static_cast<int>(sdlBlend) != batchBlend_) {
        flush();
        batchTexture_ = sdlTexture;
        batchBlend_ = static_cast<int>(sdlBlend);
    }
    const int base = static_cast<int>(context_->vertices.size());
    for (const Vertex& v : mapped)
        context_->vertices.push_back(
            SDL_Vertex{{v.x, v.y}, {v.color.r, v.color.g, v.color.b, v.color.a}, {v.u, v.v}});
    // Two triangles sharing the diagonal, starting at the upper left: SDL's software path turns such an
    // axis-aligned pair into a blit, and samples the texture unevenly for other orders (SDL 2.26).
    const int corners[6] = {3, 0, 1, 3, 1, 2};
    for (int corner : corners)
        context_->indices.push_back(base + corner);
}

void SdlRenderer::drawOwn() {
    flush();
    SDL_RenderFlush(context_->renderer);
}

ClipRect SdlRenderer::currentClip() const {
    return clips_.empty() ? ClipRect{0, 0, surface_->w, surface_->h} : clips_.back();
}

bool SdlRenderer::copyOwn(SDL_Texture* sdlTexture, const ClipRect& source, const ClipRect& destination,
                          int sdlBlend, Color4B colour) {
    SoftwareBlender::Mode mode = SoftwareBlender::Mode::Blend;
    if (sdlBlend == SDL_BLENDMODE_NONE) mode = SoftwareBlender::Mode::Replace;
    if (sdlBlend == SDL_BLENDMODE_ADD) mode = SoftwareBlender::Mode::Add;
    drawOwn();
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(sdlTexture, nullptr, &pixels, &pitch) != 0) return false;
    int width = 0;
    int height = 0;
    SDL_QueryTexture(sdlTexture, nullptr, nullptr, &width, &height);
    blender_->copy({static_cast<std::uint8_t*>(pixels), width, height, pitch}, source, destination,
                   currentClip(), mode, colour);
    SDL_UnlockTexture(sdlTexture);
    return true;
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

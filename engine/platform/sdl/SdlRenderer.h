#pragma once

#include "engine/base/Color4B.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/render/ClipRect.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/SoftwareBlender.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

// Draws quads (in output pixels) with SDL_RenderGeometry: consecutive quads that share a texture and a
// blend mode go out as one call, and quads that are fully transparent or wholly outside the output are
// dropped. Offscreen, the clears, see-through fills and upright copies of pictures (nearly every quad of a
// frame) are drawn by a SoftwareBlender into the surface instead, to SDL's bytes. Main thread only.
class SdlRenderer : public Renderer {
public:
    // An accelerated renderer for the window (SDL's software one when none is available); nullptr and a
    // log line on failure. The window must outlive the renderer.
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window);
    // A software renderer over a surface of width x height pixels: needs no display.
    static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Output size in pixels (a window's drawable size may change between frames).
    Size getOutputSize() const;
    // What beginFrame clears to (black unless set): the letterbox bars and the empty scene.
    void setClearColor(Color4B color) { clearColor_ = color; }

    // Textures are uploaded at this fraction of their size (0 < scale <= 1): a renderer drawing the
    // design space smaller than 1:1 then copies pictures without scaling them each frame. Takes effect
    // for textures uploaded afterwards.
    void setTextureScale(float scale) { textureScale_ = scale > 0.0f && scale < 1.0f ? scale : 1.0f; }

    void beginFrame() override;
    void drawQuad(Texture* texture, const Vertex (&quad)[4], BlendMode blend) override;
    // Sends the last batch; the frame is complete after this (read it with readPixels).
    void endFrame() override;
    void pushClip(const Rect& framePixels) override;
    void popClip() override;
    // A picture larger than the upload step is copied a step per call, starting here.
    bool prepare(Texture* texture) override;
    bool continuePreparing() override;
    // At most this many bytes of a prepared picture are copied per call (1 MB unless set): a large
    // picture's upload is spread over frames instead of costing one frame its whole copy.
    void setUploadStepBytes(std::size_t bytes) { uploadStepBytes_ = std::max<std::size_t>(bytes, 1); }
    unsigned getDrawCallCount() const override { return lastFrameDrawCalls_; }
    // Shows the frame in the window (nothing for an offscreen renderer).
    void present();
    // The output's pixels as they are now; false with a log line on failure.
    bool readPixels(Image& out) const;

    bool isSoftware() const { return software_; }

    // SDL reports lost textures with SDL_RENDER_TARGETS_RESET and SDL_RENDER_DEVICE_RESET, raised on the
    // thread that draws. Every renderer watches for them from its creation: on either, every texture is
    // made again on its next draw, the TextureCache reads every picture file again, and
    // Application::kComeToForegroundEvent is posted. Answers how many pictures were read again.
    static int recoverLostTextures();

private:
    struct Context;
    class TextureData;

    SdlRenderer(std::shared_ptr<Context> context, SDL_Surface* surface, bool software);
    SDL_Texture* textureFor(Texture* texture);
    // An SDL texture in the renderer's format, sampled as this renderer draws; null on failure.
    SDL_Texture* newTexture(int width, int height);
    SDL_Texture* makeTexture(const Image& image);
    bool uploadRows(SDL_Texture* sdlTexture, const Image& image, int top, int rows) const;
    TextureData& dataFor(Texture* texture);
    // Copies the next rows of the picture being prepared, all of them when whole; false when it is
    // gone (dropped or made anew meanwhile).
    bool stepUpload(bool whole);
    SDL_Texture* makeSmallerTexture(const Image& image);
    // The copy of texture's SDL texture upright mirrored by flip (an SDL_RendererFlip), made on first use;
    // null when it cannot be made.
    SDL_Texture* mirroredTexture(Texture* texture, SDL_Texture* upright, int flip);
    // Sends what SDL has queued, before this renderer draws into the output itself.
    void drawOwn();
    // The clip in force, the whole output when none (offscreen only).
    ClipRect currentClip() const;
    // Copies an upright picture's rectangle with the blender, as SDL copies it with sdlBlend (an
    // SDL_BlendMode) and colour; false when its pixels cannot be read (nothing drawn).
    bool copyOwn(SDL_Texture* sdlTexture, const ClipRect& source, const ClipRect& destination, int sdlBlend,
                 Color4B colour);
    void flush();
    void clearNow();
    // Whether the opaque copies drawn since the frame began cover the whole output.
    bool coveredByOpaqueCopies() const;

    std::shared_ptr<Context> context_;
    SDL_Surface* surface_ = nullptr; // owned; offscreen only
    // Draws fills and copies into surface_ itself; offscreen only, where SDL blends as it does.
    std::unique_ptr<SoftwareBlender> blender_;
    bool software_ = false;
    std::uint32_t textureFormat_ = 0;
    Color4B clearColor_{0, 0, 0, 255};
    float textureScale_ = 1.0f;
    std::size_t uploadStepBytes_ = std::size_t{1} << 20;
    RefPtr<Texture> uploading_; // prepared and not yet copied whole; its partial copy is in its TextureData
    float outputWidth_ = 0.0f;
    float outputHeight_ = 0.0f;
    unsigned drawCalls_ = 0;
    unsigned lastFrameDrawCalls_ = 0;
    using Clip = ClipRect;
    std::vector<Clip> clips_; // innermost last; empty: the whole output
    // The frame's clear, until its first draws go out; the opaque copies drawn until then.
    bool clearPending_ = false;
    static constexpr std::size_t kMostCovering = 8;
    std::array<Clip, kMostCovering> covering_{};
    std::size_t coveringCount_ = 0; // may exceed kMostCovering: then they are not counted
    void applyClip() const;

    // The batch being built lives in context_ (it holds SDL types).
    SDL_Texture* batchTexture_ = nullptr;
    int batchBlend_ = -1;
};

} // namespace engine

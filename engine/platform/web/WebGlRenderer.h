#pragma once

#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/render/ClipRect.h"
#include "engine/render/OffscreenRenderer.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

// Draws quads (in output pixels) through WebGL: consecutive quads that share a texture and a blend mode go
// out as one draw from one vertex buffer, and quads that are fully transparent or wholly outside the output
// are dropped. Blending is that of SDL's renderers: straight alpha over, additive, and the silhouette as
// black drawn over; textures are sampled linearly. One WebGL context per page, made by the canvas
// renderer; offscreen renderers (render textures) draw into framebuffers of that same context and share
// its textures. When the browser loses the context (webglcontextlost), frames draw nothing until it comes
// back; then every texture is made again on its next draw, the TextureCache reads every picture file
// again and Application::kComeToForegroundEvent is posted. Main thread only (the page has no other).
class WebGlRenderer final : public OffscreenRenderer {
public:
    // The renderer of the canvas that selector names ("#canvas"); nullptr and a log line when WebGL is
    // unavailable. keepFrame keeps the drawing buffer after the browser has shown it, so readPixels works
    // at any time; without it a frame can only be read back before control returns to the browser, which
    // spares the browser a copy per frame.
    static std::unique_ptr<WebGlRenderer> createForCanvas(const std::string& selector,
                                                          bool keepFrame = false);
    // A renderer of width x height pixels into a framebuffer of the canvas renderer's context; nullptr
    // while there is no canvas renderer or its context is lost.
    static std::unique_ptr<OffscreenRenderer> createOffscreen(int width, int height);
    // Makes render textures use createOffscreen.
    static void installOffscreen();

    ~WebGlRenderer() override;
    WebGlRenderer(const WebGlRenderer&) = delete;
    WebGlRenderer& operator=(const WebGlRenderer&) = delete;

    // Output size in pixels: the canvas's drawing buffer (the host sizes it) or the framebuffer's.
    Size getOutputSize() const;
    // Resizes the canvas's drawing buffer (its size in the page stays the page's business).
    void setCanvasSize(int width, int height);
    bool isContextLost() const;

    void setClearColor(const Color4B& color) override { clearColor_ = color; }
    void beginFrame() override;
    void drawQuad(Texture* texture, const Vertex (&quad)[4], BlendMode blend) override;
    void endFrame() override;
    void pushClip(const Rect& framePixels) override;
    void popClip() override;
    // A picture larger than the upload step is copied a step per call, starting here.
    bool prepare(Texture* texture) override;
    bool continuePreparing() override;
    // At most this many bytes of a prepared picture are copied per call (1 MB unless set).
    void setUploadStepBytes(std::size_t bytes) { uploadStepBytes_ = bytes > 0 ? bytes : 1; }
    unsigned getDrawCallCount() const override { return lastFrameDrawCalls_; }
    // The output's pixels, rows from the top down; false with a log line on failure (a lost context).
    bool readPixels(Image& out) const override;

private:
    struct Context;
    class TextureData;
    using Clip = ClipRect;

    // The canvas renderer's context, which offscreen renderers draw through.
    static std::weak_ptr<Context>& canvasContext();
    // The browser's webglcontextlost and webglcontextrestored events; userData is the Context.
    static int contextLost(int eventType, const void* reserved, void* userData);
    static int contextRestored(int eventType, const void* reserved, void* userData);

    WebGlRenderer(std::shared_ptr<Context> context, int width, int height);
    // Binds this renderer's framebuffer, viewport and clip when another renderer drew in between.
    void bindTarget();
    // Makes the offscreen framebuffer (again, after a loss); false when it cannot be made.
    bool makeFramebuffer();
    void dropFramebuffer();
    // The GL texture of a texture, made (and its pixels let go) on first use; 0 when it cannot be made.
    unsigned textureFor(Texture* texture);
    TextureData& dataFor(Texture* texture);
    // Copies the next rows of the picture being prepared, all of them when whole; false when it is gone.
    bool stepUpload(bool whole);
    void applyClip() const;
    void flush();

    std::shared_ptr<Context> context_;
    bool offscreen_ = false;
    unsigned framebuffer_ = 0; // offscreen only, with its colour texture
    unsigned framebufferTexture_ = 0;
    unsigned framebufferGeneration_ = 0;
    int width_ = 0; // offscreen only; the canvas's size is read each frame
    int height_ = 0;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    bool drawing_ = false; // between beginFrame and endFrame of a frame that draws (the context is there)
    Color4B clearColor_{0, 0, 0, 255};
    std::size_t uploadStepBytes_ = std::size_t{1} << 20;
    RefPtr<Texture> uploading_; // prepared and not yet copied whole
    std::vector<Clip> clips_;   // innermost last; empty: the whole output
    std::vector<Vertex> vertices_;
    unsigned batchTexture_ = 0;
    int batchBlend_ = -1;
    unsigned drawCalls_ = 0;
    unsigned lastFrameDrawCalls_ = 0;
};

} // namespace engine

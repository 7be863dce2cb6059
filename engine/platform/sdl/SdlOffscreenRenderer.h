#pragma once

#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/render/OffscreenRenderer.h"

#include <memory>

namespace engine {

// Render textures on SDL: a software SdlRenderer over its own surface, so it works without a display.
class SdlOffscreenRenderer final : public OffscreenRenderer {
public:
    // nullptr (and a log line from SDL) when the surface cannot be made.
    static std::unique_ptr<OffscreenRenderer> create(int width, int height);
    // Makes render textures use this renderer.
    static void install();

    void setClearColor(const Color4B& color) override { renderer_->setClearColor(color); }
    void beginFrame() override { renderer_->beginFrame(); }
    void drawQuad(Texture* texture, const Vertex (&quad)[4], BlendMode blend) override {
        renderer_->drawQuad(texture, quad, blend);
    }
    void endFrame() override { renderer_->endFrame(); }
    void pushClip(const Rect& framePixels) override { renderer_->pushClip(framePixels); }
    void popClip() override { renderer_->popClip(); }
    unsigned getDrawCallCount() const override { return renderer_->getDrawCallCount(); }
    bool readPixels(Image& out) const override { return renderer_->readPixels(out); }

private:
    explicit SdlOffscreenRenderer(std::unique_ptr<SdlRenderer> renderer) : renderer_(std::move(renderer)) {}

    std::unique_ptr<SdlRenderer> renderer_;
};

} // namespace engine

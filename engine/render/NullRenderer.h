#pragma once

#include "engine/render/Renderer.h"

namespace engine {

// Draws nothing; counts the quads it is handed, one draw call each. For tests and for runs that need
// the drawing walk without pixels.
class NullRenderer : public Renderer {
public:
    void beginFrame() override;
    void drawQuad(Texture* texture, const Vertex (&quad)[4], BlendMode blend) override;
    void endFrame() override;
    unsigned getDrawCallCount() const override { return lastFrameQuads_; }

    unsigned getFrameCount() const { return frames_; }

private:
    unsigned quads_ = 0;
    unsigned lastFrameQuads_ = 0;
    unsigned frames_ = 0;
};

} // namespace engine

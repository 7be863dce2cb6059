#pragma once

#include "engine/render/Renderer.h"

namespace engine {

// Draws nothing: asks for the decode of every picture a frame would draw that still waits for one, before
// the frame draws it. A walk of the scene with it ahead of the real one lets the workers decode a new
// screen's pictures side by side instead of the frame thread one after another.
class PrefetchRenderer : public Renderer {
public:
    void beginFrame() override { last_ = nullptr; }
    void drawQuad(Texture* texture, const Vertex (&quad)[4], BlendMode blend) override;
    void endFrame() override {}
    unsigned getDrawCallCount() const override { return 0; }

private:
    Texture* last_ = nullptr; // quads of one picture follow each other (glyphs, particles)
};

} // namespace engine

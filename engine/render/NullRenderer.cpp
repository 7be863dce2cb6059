/*
 * Counts quads in quads_ during a frame and publishes the total only at endFrame().
 */
#include "engine/render/NullRenderer.h"

namespace engine {

void NullRenderer::beginFrame() {
    quads_ = 0;
}

void NullRenderer::drawQuad(Texture*, const Vertex (&)[4], BlendMode) {
    ++quads_;
}

void NullRenderer::endFrame() {
    lastFrameQuads_ = quads_;
    ++frames_;
}

} // namespace engine

/*
 * Adapts an offscreen SdlRenderer to the OffscreenRenderer interface. install() registers create()
 * as the factory, and create() returns null when the inner renderer cannot be made.
 */
#include "engine/platform/sdl/SdlOffscreenRenderer.h"

namespace engine {

std::unique_ptr<OffscreenRenderer> SdlOffscreenRenderer::create(int width, int height) {
    std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createOffscreen(width, height);
    if (!renderer) return nullptr;
    return std::unique_ptr<OffscreenRenderer>(new SdlOffscreenRenderer(std::move(renderer)));
}

void SdlOffscreenRenderer::install() {
    OffscreenRenderer::setFactory(&SdlOffscreenRenderer::create);
}

} // namespace engine

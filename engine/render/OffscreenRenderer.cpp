/*
 * Keeps one process-wide factory and asks it for renderers; create() answers nullptr, without
 * calling it, when a side is not positive.
 */
#include "engine/render/OffscreenRenderer.h"

namespace engine {

namespace {
OffscreenRenderer::Factory& factory() {
    static OffscreenRenderer::Factory installed;
    return installed;
}
} // namespace

void OffscreenRenderer::setFactory(Factory f) {
    factory() = std::move(f);
}

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::create(int width, int height) {
    if (!factory() || width <= 0 || height <= 0) return nullptr;
    return factory()(width, height);
}

} // namespace engine

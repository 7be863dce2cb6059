/*
 * Turns quads into prefetch requests for textures that still need decoding, skipping repeats of
 * the last one.
 */
#include "engine/render/PrefetchRenderer.h"

#include "engine/render/Texture.h"

namespace engine {

void PrefetchRenderer::drawQuad(Texture* texture, const Vertex (&)[4], BlendMode) {
    if (texture == nullptr || texture == last_) return;
    last_ = texture;
    if (texture->needsDecode()) texture->prefetch();
}

} // namespace engine

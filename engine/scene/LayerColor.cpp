/*
 * Fills a rectangle with one colour by drawing a single untextured quad. The colour given at
 * creation is split into the node's colour and opacity, and draw paints with the displayed colour
 * passed to it rather than reading those back.
 */
#include "engine/scene/LayerColor.h"

#include "engine/runtime/Director.h"

namespace engine {

LayerColor* LayerColor::create() {
    auto* layer = new LayerColor();
    return finishCreate(layer, layer->init());
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    return finishCreate(layer, layer->initWithColor(color, width, height));
}

bool LayerColor::init() {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(Color4B{0, 0, 0, 0}, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Named with its class on purpose: an unqualified init() would call LayerColor::init, which
    // calls this method again without end. It also sets the window size, so the requested size has
    // to be set after it.
    if (!Layer::init()) return false;
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    setContentSize({width, height});
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform, const Color4B& displayed) {
    if (displayed.a == 0) return;
    const Size& size = getContentSize();
    const AffineTransform& t = transform;
    // The corners of (0, 0, width, height) through the transform; the fourth closes the parallelogram.
    float rightX = t.a * size.width, rightY = t.b * size.width;
    float upX = t.c * size.height, upY = t.d * size.height;
    // With a quarter turn (a 0, b 1, c -1, d 0) at (100, 50) and a size of 20 x 10, right is (0,
    // 20) and up is (-10, 0), giving the corners (100, 50), (100, 70), (90, 70) and (90, 50).
    const Vertex quad[4] = {{t.tx, t.ty, 0.0f, 0.0f, displayed},
                            {t.tx + rightX, t.ty + rightY, 0.0f, 0.0f, displayed},
                            {t.tx + rightX + upX, t.ty + rightY + upY, 0.0f, 0.0f, displayed},
                            {t.tx + upX, t.ty + upY, 0.0f, 0.0f, displayed}};
    renderer.drawQuad(nullptr, quad, blendMode_);
}

} // namespace engine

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
    if (!Layer::init()) return false;
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    setContentSize({width, height});
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform, const Color4B& displayed) {
    if (displayed.a == 0) return;
    const Size& size = getContentSize();
    const Point corners[4] = {
        {0.0f, 0.0f}, {size.width, 0.0f}, {size.width, size.height}, {0.0f, size.height}};
    Vertex quad[4];
    for (int i = 0; i < 4; ++i) {
        Point p = transform.apply(corners[i]);
        quad[i] = {p.x, p.y, 0.0f, 0.0f, displayed};
    }
    renderer.drawQuad(nullptr, quad, blendMode_);
}

} // namespace engine

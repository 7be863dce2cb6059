#pragma once

#include "engine/base/Color4B.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"

namespace engine {

// A layer filled with one colour (its colour and opacity, which actions can tint and fade).
class LayerColor : public Layer {
public:
    // Transparent black, window-sized.
    static LayerColor* create();
    // Window-sized.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    bool initWithColor(const Color4B& color, float width, float height);

    BlendMode getBlendMode() const { return blendMode_; }
    void setBlendMode(BlendMode mode) { blendMode_ = mode; }

    void draw(Renderer& renderer, const AffineTransform& transform, const Color4B& displayed) override;

protected:
    LayerColor() = default;

private:
    BlendMode blendMode_ = BlendMode::Normal;
};

} // namespace engine

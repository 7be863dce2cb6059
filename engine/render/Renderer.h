#pragma once

#include "engine/base/Color4B.h"
#include "engine/base/Rect.h"

namespace engine {

class Texture;

// One corner of a quad: position in frame pixels (origin upper left, y down), texture coordinates in 0..1
// and the colour the texel is multiplied by (tint and opacity).
struct Vertex {
    float x = 0.0f, y = 0.0f;
    float u = 0.0f, v = 0.0f;
    Color4B color;
};

enum class BlendMode {
    Normal,     // source alpha over
    Additive,   // source alpha added to the destination (particles)
    Silhouette, // source factor zero, destination one minus source alpha: darkens by the shape only
};

// Where nodes draw. The Director brackets each drawn frame with beginFrame/endFrame and hands the scene
// a transform that already includes the design-to-frame mapping, so nodes emit quads in frame pixels.
// Corners go lower left, lower right, upper right, upper left of the node's own rectangle.
class Renderer {
public:
    virtual ~Renderer() = default;

    virtual void beginFrame() = 0;
    // texture may be null: the quad is filled with its vertex colours.
    virtual void drawQuad(Texture* texture, const Vertex (&quad)[4], BlendMode blend) = 0;
    virtual void endFrame() = 0;
    // Limits what later quads may touch to a rectangle in frame pixels (origin upper left), intersected
    // with the clip already in force; popClip() restores the previous one. Renderers that cannot clip
    // draw everything.
    virtual void pushClip(const Rect& /*framePixels*/) {}
    virtual void popClip() {}
    // Makes the backend's copy of a texture ahead of its first draw, so that a picture decoded in the
    // background costs its first frame nothing; false when this renderer keeps no copies. A large picture
    // may only be begun here and carried on by continuePreparing(); drawn before that ends, it is
    // finished at once.
    virtual bool prepare(Texture* /*texture*/) { return false; }
    // Copies the next part of a picture prepare() began; false when none is under way.
    virtual bool continuePreparing() { return false; }
    // Draw calls issued during the last completed frame (after batching).
    virtual unsigned getDrawCallCount() const = 0;
};

} // namespace engine

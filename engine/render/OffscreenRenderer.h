#pragma once

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

#include <functional>
#include <memory>

namespace engine {

// A renderer whose frame can be read back: what render textures draw into. The platform installs the
// factory (an SDL software renderer over a surface on the desktop); without one, render textures stay
// empty.
class OffscreenRenderer : public Renderer {
public:
    using Factory = std::function<std::unique_ptr<OffscreenRenderer>(int width, int height)>;

    // What beginFrame clears the picture to.
    virtual void setClearColor(const Color4B& color) = 0;
    // The pixels of the last completed frame; false (image left as it was) on failure.
    virtual bool readPixels(Image& out) const = 0;

    // Replaces the process-wide factory (an empty one removes it). Main thread.
    static void setFactory(Factory factory);
    // A renderer of width x height pixels; nullptr when no factory is installed or it fails.
    static std::unique_ptr<OffscreenRenderer> create(int width, int height);
};

} // namespace engine

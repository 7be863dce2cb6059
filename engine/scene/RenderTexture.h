#pragma once

#include "engine/base/Color4B.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"

#include <memory>
#include <string>

namespace engine {

class OffscreenRenderer;
class Sprite;

// Draws nodes into a picture of a fixed pixel size (one pixel per design point): the way to save what
// the screen shows. Between begin() and end(), render(node) draws a node's subtree where it stands in the
// world (its ancestors' transforms and cascaded colour apply), with the picture's lower-left pixel at
// design point (0, 0). end() reads the picture back; the node then shows it as a sprite child of its
// size (anchor at the centre).
//
// Without an offscreen renderer from the platform (OffscreenRenderer::setFactory) the picture stays
// transparent and a log line says so once.
class RenderTexture : public Node {
public:
    // nullptr when a size is not positive.
    static RenderTexture* create(int width, int height);
    bool initWithSize(int width, int height);
    ~RenderTexture() override;

    // Starts a picture cleared to clearColor.
    void begin(const Color4B& clearColor = {0, 0, 0, 0});
    void render(Node* node);
    void end();

    // The picture; with keepAlpha false every pixel is made opaque (the alpha dropped).
    Image newImage(bool keepAlpha = true) const;
    // Writes the picture as PNG, RGB when keepAlpha is false; false (with a log line) when it cannot be
    // written.
    bool saveToFile(const std::string& path, bool keepAlpha = false) const;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Sprite* getSprite() const { return sprite_; }

protected:
    RenderTexture() = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<OffscreenRenderer> renderer_;
    bool drawing_ = false;
    Image image_;
    Sprite* sprite_ = nullptr; // child
};

} // namespace engine

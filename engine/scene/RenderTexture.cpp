/*
 * Renders nodes offscreen and keeps the result both as an image in memory and as the texture of a
 * child sprite. A picture is made by begin, any number of render calls, then end; the drawing flag
 * makes render and end do nothing outside that sequence. Copies and saved files come from the
 * image, which receives the drawn pixels only at end.
 */
#include "engine/scene/RenderTexture.h"

#include "engine/base/Log.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Sprite.h"

namespace engine {

RenderTexture* RenderTexture::create(int width, int height) {
    auto* texture = new RenderTexture();
    return finishCreate(texture, texture->initWithSize(width, height));
}

// Defined here because the unique_ptr needs the complete OffscreenRenderer type, which the header
// only declares.
RenderTexture::~RenderTexture() = default;

bool RenderTexture::initWithSize(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    width_ = width;
    height_ = height;
    setAnchorPoint({0.5f, 0.5f});
    setContentSize({static_cast<float>(width), static_cast<float>(height)});
    image_.initWithColor(width, height, {0, 0, 0, 0});
    renderer_ = OffscreenRenderer::create(width, height);
    if (!renderer_) {
        static bool logged = false;
        if (!logged) ENGINE_LOG("RenderTexture: no offscreen renderer, pictures stay empty");
        logged = true;
    }
    sprite_ = Sprite::create();
    sprite_->setAnchorPoint({0.0f, 0.0f});
    addChild(sprite_);
    return true;
}

void RenderTexture::begin(const Color4B& clearColor) {
    // Done before the renderer check, so the image takes the clear colour even when nothing can be
    // drawn.
    image_.initWithColor(width_, height_, clearColor);
    if (!renderer_) return;
    drawing_ = true;
    renderer_->setClearColor(clearColor);
    renderer_->beginFrame();
}

void RenderTexture::render(Node* node) {
    if (!drawing_ || !node) return;
    // Design points (y up) to picture pixels (y down).
    AffineTransform toPixels;
    toPixels.d = -1.0f;
    // Together these map y to height - y: in a picture 100 high, y 0 lands at 100 and y 100 at 0.
    toPixels.ty = static_cast<float>(height_);
    Node* parent = node->getParent();
    // The parent's transform is passed, not the node's own, which would otherwise risk being
    // applied twice.
    const AffineTransform parentToPixels =
        parent ? parent->nodeToWorldTransform().concat(toPixels) : toPixels;
    Color4B inherited(255, 255, 255, 255);
    // Colour and opacity cascade separately, so each stays at full white or full opacity unless
    // the parent passes it on.
    if (parent && parent->isCascadeColorEnabled()) inherited = Color4B(parent->getDisplayedColor(), 255);
    if (parent && parent->isCascadeOpacityEnabled()) inherited.a = parent->getDisplayedOpacity();
    node->visit(*renderer_, parentToPixels, inherited);
}

void RenderTexture::end() {
    if (!drawing_) return;
    drawing_ = false;
    renderer_->endFrame();
    if (!renderer_->readPixels(image_)) ENGINE_LOG("RenderTexture: reading the picture back failed");
    Texture* texture = Texture::createWithImage(image_);
    sprite_->setTexture(texture);
    if (texture)
        sprite_->setTextureRect(Rect(0.0f, 0.0f, static_cast<float>(width_), static_cast<float>(height_)));
}

Image RenderTexture::newImage(bool keepAlpha) const {
    Image out = image_;
    if (!keepAlpha) {
        std::uint8_t* p = out.getData();
        // Pixels are four bytes with alpha last, so the walk starts at byte 3; it changes the
        // copy, not the kept image.
        for (std::size_t i = 3; i < out.getDataLength(); i += 4)
            p[i] = 255;
    }
    return out;
}

bool RenderTexture::saveToFile(const std::string& path, bool keepAlpha) const {
    return newImage(keepAlpha).saveToFile(path, keepAlpha);
}

} // namespace engine

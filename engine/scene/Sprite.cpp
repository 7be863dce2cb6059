/*
 * Picks what picture a node shows and turns it into one quad for the renderer. Setting up from a
 * file, texture or frame ends in setTextureRect, which stores the rectangle, sets the content size
 * and has updateOffsetPosition work out where the trimmed picture sits inside the untrimmed one.
 * draw uses that stored corner as it is, but derives the texture coordinates from rectangle,
 * rotation and flips on each call. The corner therefore has to be brought up to date after a
 * change of rectangle, size, offset or flip.
 */
#include "engine/scene/Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

namespace engine {

Sprite* Sprite::create() {
    auto* sprite = new Sprite();
    return finishCreate(sprite, sprite->init());
}

Sprite* Sprite::create(const std::string& file) {
    auto* sprite = new Sprite();
    return finishCreate(sprite, sprite->initWithFile(file));
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    Texture* texture = TextureCache::getInstance().addImage(file);
    if (texture == nullptr) return nullptr;
    Sprite* sprite = createWithTexture(texture, rect);
    // initWithTexture sets no name, so the file is recorded here; draw uses it when it logs.
    sprite->frameName_ = file;
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    if (texture == nullptr) return nullptr;
    return createWithTexture(texture, Rect({}, texture->getContentSize()));
}

// Unlike the overload for a whole texture, this one accepts null: the result is a plain rectangle
// of rect's size in the sprite's colour.
Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
    auto* sprite = new Sprite();
    return finishCreate(sprite, sprite->initWithTexture(texture, rect));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* sprite = new Sprite();
    return finishCreate(sprite, sprite->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(name));
}

bool Sprite::init() {
    return initWithTexture(nullptr, Rect());
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    setAnchorPoint({0.5f, 0.5f});
    texture_ = texture;
    frame_ = nullptr;
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    Texture* texture = TextureCache::getInstance().addImage(file);
    if (texture == nullptr) return false;
    initWithTexture(texture, Rect({}, texture->getContentSize()));
    frameName_ = file;
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    // setSpriteFrame ignores null without telling, so the check here is what makes creation from
    // an unknown frame fail instead of giving a blank sprite.
    if (frame == nullptr) return false;
    setAnchorPoint({0.5f, 0.5f});
    setSpriteFrame(frame);
    return true;
}

void Sprite::setTexture(Texture* texture) {
    // Setting the texture already shown changes nothing, so the current frame and its name
    // survive.
    if (texture == texture_.get()) return;
    // Has to be read before the assignment below overwrites texture_.
    const bool wasBlank = !texture_;
    texture_ = texture;
    // The sprite now shows that picture, whatever frame or file it showed before.
    frame_ = nullptr;
    frameName_ = texture != nullptr ? texture->getPath() : std::string();
    // Only a blank sprite with a zero-size rectangle takes the whole picture. A 100x10 coloured
    // bar that is given a texture keeps its rectangle and shows those 100x10 pixels of it.
    if (wasBlank && texture != nullptr && rect_.size == Size())
        setTextureRect(Rect({}, texture->getContentSize()));
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rectRotated_ = rotated;
    // The size comes before updateOffsetPosition, which centres the rectangle within it.
    setContentSize(untrimmedSize);
    updateOffsetPosition();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (frame == nullptr) return;
    frame_ = frame;
    frameName_ = frame->getName();
    texture_ = frame->getTexture();
    // Stored before setTextureRect, which computes the drawn corner from it; the other way round
    // the new frame would be placed with the offset of the previous one.
    unflippedOffset_ = frame->getOffset();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
    // When the cache has no such frame the lookup gives null, and the sprite keeps its present
    // picture.
    setSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(name));
}

void Sprite::setFlipX(bool flip) {
    if (flip == flipX_) return;
    flipX_ = flip;
    updateOffsetPosition();
}

void Sprite::setFlipY(bool flip) {
    if (flip == flipY_) return;
    flipY_ = flip;
    updateOffsetPosition();
}

void Sprite::updateOffsetPosition() {
    // A flipped trimmed picture sits mirrored inside the untrimmed one.
    const Point offset{flipX_ ? -unflippedOffset_.x : unflippedOffset_.x,
                       flipY_ ? -unflippedOffset_.y : unflippedOffset_.y};
    // The offset runs from centre to centre, so half the size difference turns it into a
    // lower-left corner. With content 100x80, rectangle 60x40 and offset (5, -10) the corner is (5
    // + 20, -10 + 20) = (25, 10), leaving 15 free on the right; flipped in x it is (-5 + 20, 10) =
    // (15, 10), so the margins trade places.
    const Size& size = getContentSize();
    offsetPosition_ = {offset.x + (size.width - rect_.size.width) * 0.5f,
                       offset.y + (size.height - rect_.size.height) * 0.5f};
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform, const Color4B& displayed) {
    if (rect_.size.width <= 0.0f || rect_.size.height <= 0.0f || displayed.a == 0) return;

    const float x0 = offsetPosition_.x;
    const float y0 = offsetPosition_.y;
    const float x1 = x0 + rect_.size.width;
    const float y1 = y0 + rect_.size.height;
    const Point corners[4] = {transform.apply(Point{x0, y0}), transform.apply(Point{x1, y0}),
                              transform.apply(Point{x1, y1}), transform.apply(Point{x0, y1})};
    Vertex quad[4];
    for (int i = 0; i < 4; ++i)
        quad[i] = {corners[i].x, corners[i].y, 0.0f, 0.0f, displayed};

    if (texture_) {
        const float width = static_cast<float>(texture_->getPixelsWide());
        const float height = static_cast<float>(texture_->getPixelsHigh());
        // A rotated frame covers rect.height x rect.width pixels of the page.
        const float pageWidth = rectRotated_ ? rect_.size.height : rect_.size.width;
        const float pageHeight = rectRotated_ ? rect_.size.width : rect_.size.height;
        // Fractions of the page, with v growing downwards from its top. A 64x32 rectangle at (32,
        // 64) on a 256x256 page gives left 0.125, right 0.375, top 0.25, bottom 0.375; a rotated
        // one covers 32x64 pixels, so right becomes 0.25 and bottom 0.5.
        float left = rect_.origin.x / width;
        float right = (rect_.origin.x + pageWidth) / width;
        float top = rect_.origin.y / height;
        float bottom = (rect_.origin.y + pageHeight) / height;
        if (left < 0.0f || top < 0.0f || right > 1.0f || bottom > 1.0f) {
            // A renderer refuses coordinates off the page (and a batch with them): cut to the page, and
            // tell of each such frame once, not every frame it is drawn.
            static std::set<std::string> told;
            // The set is shared by all sprites and is not emptied, so a name is logged once per
            // process however many sprites show it.
            const std::string& name = frameName_.empty() ? texture_->getPath() : frameName_;
            if (told.insert(name).second) {
                ENGINE_LOG("Sprite: frame \"%s\" reaches outside its %gx%g page; drawn cut to the page",
                           name.c_str(), static_cast<double>(width), static_cast<double>(height));
            }
            left = std::clamp(left, 0.0f, 1.0f);
            right = std::clamp(right, 0.0f, 1.0f);
            top = std::clamp(top, 0.0f, 1.0f);
            bottom = std::clamp(bottom, 0.0f, 1.0f);
        }
        // Corner order: lower left, lower right, upper right, upper left.
        Point uv[4];
        // In a turned picture the horizontal axis runs down the page, so flipping in x swaps top
        // and bottom, and flipping in y swaps left and right.
        if (rectRotated_) {
            // Stored turned clockwise: the picture's left edge runs along the page's top edge.
            if (flipX_) std::swap(top, bottom);
            if (flipY_) std::swap(left, right);
            uv[0] = {left, top};
            uv[1] = {left, bottom};
            uv[2] = {right, bottom};
            uv[3] = {right, top};
        } else {
            if (flipX_) std::swap(left, right);
            if (flipY_) std::swap(top, bottom);
            // Node space has y up while v runs down, so the lower corners take bottom.
            uv[0] = {left, bottom};
            uv[1] = {right, bottom};
            uv[2] = {right, top};
            uv[3] = {left, top};
        }
        for (int i = 0; i < 4; ++i) {
            quad[i].u = uv[i].x;
            quad[i].v = uv[i].y;
        }
    }
    renderer.drawQuad(texture_.get(), quad, blend_);
}

} // namespace engine

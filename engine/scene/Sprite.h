#pragma once

#include "engine/base/Rect.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrame.h"

#include <string>

namespace engine {

// A node that draws a picture: a whole texture, a rectangle of one, or a sprite frame (trimmed and rotated
// frames are drawn as their untrimmed picture would be). The content size is the untrimmed size. A sprite
// without texture draws its texture rectangle filled with its colour (coloured bars). The anchor point is
// the centre unless set. Keeps its texture and frame alive.
class Sprite : public Node {
public:
    // Without texture, empty rectangle: give it one with setTextureRect.
    static Sprite* create();
    // The picture loaded through TextureCache; nullptr (and a log line) when it cannot be loaded.
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture* texture);
    // rect in texture pixels from the top left.
    static Sprite* createWithTexture(Texture* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // The frame from SpriteFrameCache; nullptr (and a log line) when it has no such frame.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithTexture(Texture* texture, const Rect& rect, bool rotated = false);
    bool initWithSpriteFrame(SpriteFrame* frame);
    // The whole picture loaded through TextureCache; false (and a log line) when it cannot be loaded.
    bool initWithFile(const std::string& file);

    Texture* getTexture() const { return texture_.get(); }
    // Keeps the texture rectangle; a sprite without texture that gets one shows it whole. The frame name
    // becomes the texture's picture path (empty for a texture made in memory).
    void setTexture(Texture* texture);
    // Shows rect of the texture untrimmed: the content size becomes rect's size.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }

    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& name);
    void setDisplayFrame(SpriteFrame* frame) override { setSpriteFrame(frame); }
    SpriteFrame* displayFrame() const override { return frame_.get(); }
    bool isFrameDisplayed(const SpriteFrame* frame) const {
        return frame != nullptr && frame == frame_.get();
    }
    // The frame name or picture path it shows; empty for a sprite without texture.
    const std::string& getFrameName() const { return frameName_; }

    void setFlipX(bool flip);
    void setFlipY(bool flip);
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }

    BlendMode getBlendMode() const { return blend_; }
    void setBlendMode(BlendMode blend) { blend_ = blend; }

    void draw(Renderer& renderer, const AffineTransform& transform, const Color4B& displayed) override;

protected:
    Sprite() = default;

private:
    void updateOffsetPosition();

    RefPtr<Texture> texture_;
    RefPtr<SpriteFrame> frame_;
    std::string frameName_;
    Rect rect_;
    bool rectRotated_ = false;
    Point unflippedOffset_; // centre of the trimmed picture relative to the untrimmed centre, y up
    Point offsetPosition_;  // lower-left corner of the drawn quad in node space
    bool flipX_ = false;
    bool flipY_ = false;
    BlendMode blend_ = BlendMode::Normal;
};

} // namespace engine

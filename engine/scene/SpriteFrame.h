#pragma once

#include "engine/base/Point.h"
#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Size.h"
#include "engine/render/Texture.h"

#include <string>

namespace engine {

// One picture inside a texture page. rect is where it lies in the page, in pixels from the page's top
// left; its size is the picture's (trimmed) size as shown, so a rotated frame (stored turned 90 degrees
// clockwise) covers rect.size.height x rect.size.width pixels of the page. offset is the centre of the
// trimmed picture relative to the centre of the untrimmed one (y up); originalSize the untrimmed size.
// Keeps its texture alive.
class SpriteFrame : public Ref {
public:
    // Autoreleased; nullptr for a null texture. The whole rect, untrimmed, not rotated.
    static SpriteFrame* create(Texture* texture, const Rect& rect);
    static SpriteFrame* create(Texture* texture, const Rect& rect, bool rotated, const Point& offset,
                               const Size& originalSize);

    Texture* getTexture() const { return texture_.get(); }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Point& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }
    // The name it is known by in the frame cache; empty for a frame made in code.
    const std::string& getName() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

private:
    SpriteFrame() = default;

    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Point offset_;
    Size originalSize_;
    std::string name_;
};

} // namespace engine

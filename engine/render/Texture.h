#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/render/Image.h"

#include <memory>
#include <string>

namespace engine {

// A picture ready for drawing: the pixels (kept in memory so that a backend can upload them again after a
// lost context) plus whatever the rendering backend made of them. Sizes are in pixels; one pixel is one
// design point.
class Texture : public Ref {
public:
    // What a renderer keeps per texture (its own handle); dropped whenever the pixels change.
    class BackendData {
    public:
        virtual ~BackendData() = default;
    };

    // Autoreleased; nullptr when the image is empty.
    static Texture* createWithImage(Image image);

    bool initWithImage(Image image);

    int getPixelsWide() const { return image_.getWidth(); }
    int getPixelsHigh() const { return image_.getHeight(); }
    Size getContentSize() const {
        return {static_cast<float>(image_.getWidth()), static_cast<float>(image_.getHeight())};
    }
    const Image& getImage() const { return image_; }
    // True when some pixel is not fully opaque: lets a renderer skip blending work on opaque pictures.
    bool hasAlpha() const { return hasAlpha_; }

    // The file it was loaded from (empty for a texture made from an image in memory).
    const std::string& getPath() const { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }

    BackendData* getBackendData() const { return backend_.get(); }
    void setBackendData(std::unique_ptr<BackendData> data) { backend_ = std::move(data); }

private:
    Image image_;
    bool hasAlpha_ = false;
    std::string path_;
    std::unique_ptr<BackendData> backend_;
};

} // namespace engine

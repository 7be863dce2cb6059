#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/render/DecodeQueue.h"
#include "engine/render/Image.h"

#include <memory>
#include <string>

namespace engine {

// A picture ready for drawing: its size, its pixels until a backend has made its copy of them, and whatever
// the rendering backend made of them. A texture read from a PNG file knows its size from the file's header
// at once; its pixels are decoded on the worker threads (DecodeQueue), and whoever needs them first waits
// for that. Once a backend holds them, a texture read from a file lets its pixels go and reads the file
// again should they be needed once more (another backend, a lost context). Sizes are in pixels; one pixel
// is one design point. Main thread.
class Texture : public Ref {
public:
    // What a renderer keeps per texture (its own handle); dropped whenever the pixels change.
    class BackendData {
    public:
        virtual ~BackendData() = default;
    };

    // Autoreleased; nullptr when the image is empty.
    static Texture* createWithImage(Image image);
    // Autoreleased; nullptr (with the reason) when the file is missing or holds no picture this engine reads.
    static Texture* createWithFile(const std::string& path, std::string& reason);

    Texture() = default;
    ~Texture() override;

    bool initWithImage(Image image);
    // Reads the file's size and queues its pixels for decoding (a PNG), or decodes them now (other
    // formats). On failure the texture is left as it was.
    bool initWithFile(const std::string& path, std::string& reason);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    // The pixels: waits for their decode (or decodes them here), or reads the file again when they were let
    // go. Empty, with a log line, when the file cannot be read or decoded any more.
    const Image& getImage();
    // Why getImage() came back empty; empty while nothing failed.
    const std::string& getLoadFailure() const { return failure_; }
    // Whether getImage() would have to wait for a decode or read a file.
    bool needsDecode() const;
    // Decoded by a worker and not taken yet: ready for a backend's copy, with nothing to wait for.
    bool isDecodedAhead() const { return decode_ != nullptr && DecodeQueue::getInstance().isDone(decode_); }
    // Asks the workers for the pending decode (a picture about to show); an unloaded
    // texture is queued for decoding again.
    void prefetch();
    // Drops the pixels of a texture read from a file (a backend holds its copy); others keep theirs, as
    // nothing could bring them back.
    void releasePixels();
    // Lets go of the pixels and the backends' copies of a texture read from a file, keeping its size: its
    // next draw or prefetch reads the file again. Others keep both.
    void unload();
    // True when some pixel is not fully opaque: lets a renderer skip blending work on opaque pictures.
    // Waits for a decode under way; kept when the pixels are let go.
    bool hasAlpha() {
        if (decode_) takeDecode();
        return hasAlpha_;
    }

    // The file it was loaded from (empty for a texture made from an image in memory, unless named).
    const std::string& getPath() const { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }

    BackendData* getBackendData() const { return backend_.get(); }
    void setBackendData(std::unique_ptr<BackendData> data) { backend_ = std::move(data); }

private:
    void takeDecode();
    void dropDecode();

    int width_ = 0;
    int height_ = 0;
    Image image_;
    bool hasAlpha_ = false;
    bool fromFile_ = false; // the pixels can be read again from path_
    bool lost_ = false;     // the file could not be decoded
    std::string path_;
    std::string failure_;
    std::shared_ptr<DecodeQueue::Job> decode_; // while the pixels are being decoded
    std::unique_ptr<BackendData> backend_;
};

} // namespace engine

/*
 * Moves a texture between three states: a decode job under way, pixels in memory, or just a size
 * with perhaps a backend's copy. initWithFile and prefetch queue a job, takeDecode turns it into
 * pixels, and releasePixels and unload let those go, after which getImage queues path_ again.
 * decode_ is looked at before image_, so new pixels must first drop an old job.
 */
#include "engine/render/Texture.h"

#include "engine/base/Log.h"

namespace engine {

namespace {
// Reads bytes 3, 7, 11 and so on, the alpha of each four-byte pixel, and stops at the first below
// 255; an opaque picture is scanned to its end.
bool anyTranslucent(const Image& image) {
    const std::uint8_t* data = image.getData();
    for (std::size_t i = 3; i < image.getDataLength(); i += 4) {
        if (data[i] != 255) return true;
    }
    return false;
}
} // namespace

Texture* Texture::createWithImage(Image image) {
    auto* texture = new Texture();
    if (!texture->initWithImage(std::move(image))) {
        // Deleted directly because it is not in the autorelease pool yet; the pool would otherwise
        // release a freed object later.
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

Texture* Texture::createWithFile(const std::string& path, std::string& reason) {
    auto* texture = new Texture();
    if (!texture->initWithFile(path, reason)) {
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

Texture::~Texture() {
    dropDecode();
}

bool Texture::initWithImage(Image image) {
    if (image.isEmpty()) return false;
    // A job left pending would overwrite the new pixels at the next getImage.
    dropDecode();
    width_ = image.getWidth();
    height_ = image.getHeight();
    // Scanned before the move below, which takes the pixels out of image.
    hasAlpha_ = anyTranslucent(image);
    image_ = std::move(image);
    fromFile_ = false;
    backend_.reset();
    return true;
}

bool Texture::initWithFile(const std::string& path, std::string& reason) {
    // A PNG's size is in its first bytes: the rest is read by the decode.
    const std::optional<std::string> head = Image::readFileHead(path, Image::kPngSizeBytes, reason);
    if (!head) return false;
    int width = 0;
    int height = 0;
    if (Image::readPngSize(reinterpret_cast<const std::uint8_t*>(head->data()), head->size(), width,
                           height)) {
        dropDecode();
        decode_ = DecodeQueue::getInstance().add(path);
        width_ = width;
        height_ = height;
        // Cleared so that a failed decode leaves getImage with an empty image, not the previous
        // picture.
        image_ = Image();
        hasAlpha_ = false;
        lost_ = false;
        failure_.clear();
    } else {
        const std::optional<std::string> bytes = Image::readFile(path, reason);
        Image image;
        if (!bytes ||
            !image.initWithImageData(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(),
                                     reason) ||
            !initWithImage(std::move(image)))
            return false;
    }
    path_ = path;
    // Set after initWithImage, which turns it off for the formats decoded here.
    fromFile_ = true;
    backend_.reset();
    return true;
}

const Image& Texture::getImage() {
    if (decode_) {
        takeDecode();
    } else if (image_.isEmpty() && fromFile_ && !lost_) {
        // Let go after an upload and needed again.
        decode_ = DecodeQueue::getInstance().add(path_);
        takeDecode();
    }
    return image_;
}

// Tests the same conditions as getImage without starting anything; a finished job counts as no
// wait.
bool Texture::needsDecode() const {
    if (decode_) return !DecodeQueue::getInstance().isDone(decode_);
    return image_.isEmpty() && fromFile_ && !lost_;
}

// Callers make sure decode_ is set. The job is given up on success and failure alike, so a result
// is taken once.
void Texture::takeDecode() {
    DecodeQueue::Result result = DecodeQueue::getInstance().take(decode_);
    decode_.reset();
    if (result.image.isEmpty()) {
        // Not tried again until the texture is loaded anew: one log line, not one a frame.
        lost_ = true;
        failure_ = result.reason;
        ENGINE_LOG("Texture: cannot load \"%s\": %s", path_.c_str(), result.reason.c_str());
        return;
    }
    // The file may have changed since its size was read; its pixels tell.
    width_ = result.image.getWidth();
    height_ = result.image.getHeight();
    hasAlpha_ = result.hasAlpha;
    image_ = std::move(result.image);
}

// Queues a new job only if no backend holds a copy, since a draw can then do without the pixels.
void Texture::prefetch() {
    if (!decode_ && backend_ == nullptr && image_.isEmpty() && fromFile_ && !lost_)
        decode_ = DecodeQueue::getInstance().add(path_);
    if (decode_) DecodeQueue::getInstance().prefetch(decode_);
}

void Texture::unload() {
    if (!fromFile_) return;
    dropDecode();
    // The renderer's copy is heap memory too where the renderer draws in software.
    const bool held = backend_ != nullptr || !image_.isEmpty();
    backend_.reset();
    image_ = Image();
    if (held) DecodeQueue::getInstance().releaseFreedMemory();
}

void Texture::releasePixels() {
    // A texture with a job pending has no pixels to free yet.
    if (!fromFile_ || decode_ || image_.isEmpty()) return;
    image_ = Image();
    DecodeQueue::getInstance().releaseFreedMemory();
}

void Texture::dropDecode() {
    if (!decode_) return;
    // Cancelled before the reset, as the queue needs the handle.
    DecodeQueue::getInstance().cancel(decode_);
    decode_.reset();
}

} // namespace engine

#include "engine/io/AssetStreamProvider.h"

#include <algorithm>
#include <limits>

namespace engine {

namespace {
// One read call asks for at most this much, so a length always fits the stream's int count.
constexpr std::size_t kLargestRead = 1u << 20;

class StreamFile final : public AssetProvider::File {
public:
    StreamFile(std::unique_ptr<AssetStreamProvider::Stream> stream, std::uint64_t size)
        : stream_(std::move(stream)), size_(size) {}

    std::uint64_t size() const override { return size_; }
    std::size_t read(std::uint64_t offset, char* buffer, std::size_t length) override {
        if (offset >= size_) return 0;
        length = static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset));
        // The stream has one position: reads of one file from two threads must not interleave.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stream_->seek(static_cast<std::int64_t>(offset))) return 0;
        std::size_t done = 0;
        while (done < length) {
            const int n = stream_->read(buffer + done, std::min(length - done, kLargestRead));
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

private:
    std::mutex mutex_;
    std::unique_ptr<AssetStreamProvider::Stream> stream_;
    std::uint64_t size_;
};
} // namespace

std::unique_ptr<AssetProvider::File> AssetStreamProvider::open(const std::string& name) {
    std::unique_ptr<Stream> stream = openStream(name);
    if (!stream) return nullptr;
    const std::int64_t length = stream->length();
    if (length < 0) return nullptr;
    return std::make_unique<StreamFile>(std::move(stream), static_cast<std::uint64_t>(length));
}

} // namespace engine

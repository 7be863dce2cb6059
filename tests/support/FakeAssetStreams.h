#pragma once

#include "engine/io/AssetStreamProvider.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace testsupport {

// A package in memory behind seek-and-read streams, as Android's AAssetManager serves the APK's assets:
// every read call gives at most `chunk` bytes, and a stream can be made to fail its seeks or its reads
// after some calls.
class FakeAssetStreams final : public engine::AssetStreamProvider {
public:
    std::map<std::string, std::string> assets;
    std::size_t chunk = 3;
    bool failSeeks = false;
    int readsBeforeFailure = -1; // per stream; -1 never
    int opened = 0;

protected:
    std::unique_ptr<Stream> openStream(const std::string& name) override {
        auto it = assets.find(name);
        if (it == assets.end()) return nullptr;
        std::lock_guard<std::mutex> lock(mutex_);
        ++opened;
        return std::make_unique<FakeStream>(*this, it->second);
    }

private:
    class FakeStream final : public Stream {
    public:
        FakeStream(const FakeAssetStreams& owner, const std::string& bytes) : owner_(owner), bytes_(bytes) {}
        std::int64_t length() override { return static_cast<std::int64_t>(bytes_.size()); }
        bool seek(std::int64_t offset) override {
            if (owner_.failSeeks || offset < 0) return false;
            position_ = static_cast<std::size_t>(offset);
            return true;
        }
        int read(char* buffer, std::size_t length) override {
            if (owner_.readsBeforeFailure >= 0 && reads_++ >= owner_.readsBeforeFailure) return -1;
            const std::size_t n =
                std::min({length, owner_.chunk, bytes_.size() - std::min(position_, bytes_.size())});
            std::memcpy(buffer, bytes_.data() + position_, n);
            position_ += n;
            return static_cast<int>(n);
        }

    private:
        const FakeAssetStreams& owner_;
        const std::string& bytes_;
        std::size_t position_ = 0;
        int reads_ = 0;
    };

    std::mutex mutex_;
};

} // namespace testsupport

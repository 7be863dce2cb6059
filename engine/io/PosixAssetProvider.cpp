/*
 * Opens regular files by path and reads them at explicit offsets through a file object that owns
 * the descriptor and closes it on destruction.
 */
#include "engine/io/PosixAssetProvider.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {
class PosixFile final : public AssetProvider::File {
public:
    PosixFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    ~PosixFile() override { ::close(fd_); }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    std::uint64_t size() const override { return size_; }
    std::size_t read(std::uint64_t offset, char* buffer, std::size_t length) override {
        std::size_t done = 0;
        while (done < length) {
            // pread takes its own offset and moves no shared file position, and it may return
            // fewer bytes than asked, hence the loop.
            const ssize_t n = ::pread(fd_, buffer + done, length - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            // End of file or an error ends the loop; the caller sees only a count below length.
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

private:
    int fd_;
    std::uint64_t size_;
};
} // namespace

std::unique_ptr<AssetProvider::File> PosixAssetProvider::open(const std::string& name) {
    return openPath(root_ + name);
}

std::unique_ptr<AssetProvider::File> PosixAssetProvider::openPath(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    // Opening a folder read-only succeeds, so the type is checked on the descriptor itself, which
    // must be closed on this path.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<PosixFile>(fd, static_cast<std::uint64_t>(info.st_size));
}

} // namespace engine

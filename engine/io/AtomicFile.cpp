/*
 * Writes the new content to a temporary file beside the target and renames it into place. The
 * order matters: the bytes are synced before the rename, so the target's name never leads to
 * content that has not reached the disk. If a step up to and including the rename fails, the
 * target is left as it was and the result carries the system's reason.
 */
#include "engine/io/AtomicFile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may accept only part of the bytes: if it takes 4 of 10, the next round offers the
        // remaining 6.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

AtomicFile::Result failure(const std::string& file, int error) {
    return {false, file, std::strerror(error)};
}

} // namespace

std::string AtomicFile::temporaryOf(const std::string& file) {
    return file + ".tmp";
}

bool AtomicFile::removeLeftover(const std::string& file) {
    struct stat info {};
    const std::string temporary = temporaryOf(file);
    // Only a plain file is ours to remove; anything else standing there is reported by the next write.
    if (::lstat(temporary.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return ::unlink(temporary.c_str()) == 0;
}

AtomicFile::Result AtomicFile::write(const std::string& file, std::string_view content) {
    static std::once_flag ignoreFileSizeSignal;
    std::call_once(ignoreFileSizeSignal, [] { std::signal(SIGXFSZ, SIG_IGN); });

    std::filesystem::path target(file);
    std::error_code error;
    // The error is not examined here, because a folder that could not be created makes the open
    // below fail with a reason.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
    const std::string temporary = temporaryOf(file);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return failure(temporary, errno);
    bool written = writeAll(fd, content) && ::fsync(fd) == 0;
    // Saved at once, since close and unlink may overwrite errno.
    int failed = errno;
    // A failing close counts only when nothing failed earlier, so the first reason is the one
    // reported.
    if (::close(fd) != 0 && written) {
        written = false;
        failed = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return failure(temporary, failed);
    }
    if (std::rename(temporary.c_str(), file.c_str()) != 0) {
        failed = errno;
        ::unlink(temporary.c_str());
        return failure(file, failed);
    }
    // The rename itself is durable only once the folder is synced.
    std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new content is already in place by now, so a folder that cannot be opened does not turn
    // the result into a failure.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

} // namespace engine

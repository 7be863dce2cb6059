#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// The files of a folder as a web server hands them out: safe paths only (no "..", no dot-files, nothing
// a symlink leads to outside the folder), a precompressed NAME.gz beside NAME for clients that take gzip,
// and a strong ETag from the content, hashed once per version of a file (its size and modification time).
class WebRoot {
public:
    // One open file ready to be sent; the descriptor is the caller's to close.
    struct File {
        int fd = -1;
        std::uint64_t size = 0;
        std::string contentType;
        std::string etag; // with its quotes
        bool gzip = false;
    };

    // Throws std::runtime_error when folder is not a folder that can be read.
    explicit WebRoot(const std::filesystem::path& folder);

    // The file at relative (percent-decoded, "/"-separated, "" or ending in "/" for that folder's
    // index.html), or nothing when there is no such file or the path is not a safe one.
    std::optional<File> open(std::string_view relative, bool gzip);

    static std::string contentType(const std::filesystem::path& file);
    // Whether an Accept-Encoding header lets the reply be gzip.
    static bool acceptsGzip(std::string_view acceptEncoding);
    // Whether an If-None-Match header names etag (or is "*").
    static bool matches(std::string_view ifNoneMatch, std::string_view etag);

private:
    struct Version {
        std::uint64_t size = 0;
        std::int64_t modified = 0;
        std::string etag;
    };

    std::optional<std::filesystem::path> resolve(const std::filesystem::path& relative) const;
    std::optional<File> openResolved(const std::filesystem::path& path);

    std::filesystem::path root_;
    std::mutex mutex_;
    std::map<std::string, Version> versions_;
};

} // namespace server

/*
 * Turns a relative request path into an open descriptor with its size, type and ETag, and reads
 * the request headers that decide on gzip and revalidation. open vets the path segment by segment,
 * resolve follows symlinks and checks that the result is still below root_, and openResolved opens
 * the file and takes its ETag from versions_ or hashes the content. After construction only
 * versions_ changes, under mutex_.
 */
#include "WebRoot.h"

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace server {

namespace fs = std::filesystem;

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Calls each with every comma-separated element of a header's value, trimmed.
template <typename Each> void forEachElement(std::string_view list, Each each) {
    // An empty element in the middle is passed on as an empty view, but a trailing comma adds
    // none: "a,,b" gives "a", "" and "b", while "a," gives just "a".
    while (!list.empty()) {
        auto comma = list.find(',');
        each(trimmed(list.substr(0, comma)));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
}

std::string lower(std::string_view text) {
    std::string out(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The SHA-256 of the whole file behind fd, its first 128 bits in hex.
std::string contentHash(int fd) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
    std::array<unsigned char, std::size_t{64} * 1024> buffer;
    off_t at = 0;
    for (;;) {
        // pread takes its own offset, so the descriptor's position stays at the start for whoever
        // sends the file.
        ssize_t got = ::pread(fd, buffer.data(), buffer.size(), at);
        if (got < 0) {
            throw std::runtime_error("cannot read a file to hash it");
        }
        if (got == 0) {
            break;
        }
        EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(got));
        at += got;
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest;
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest.data(), &length);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < 16; ++i) {
        // High half first: byte 0xa7 becomes "a7", and 16 bytes make 32 digits.
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

} // namespace

WebRoot::WebRoot(const fs::path& folder) {
    std::error_code error;
    // resolve compares canonical paths with root_ part by part, so root_ has to be canonical as
    // well.
    root_ = fs::canonical(folder, error);
    if (error || !fs::is_directory(root_) || ::access(root_.c_str(), R_OK | X_OK) != 0) {
        throw std::runtime_error("--web-root " + folder.string() + " is not a folder that can be read");
    }
}

std::string WebRoot::contentType(const fs::path& file) {
    static const std::map<std::string, std::string> kTypes = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript"}, {".wasm", "application/wasm"},
        {".json", "application/json"},         {".css", "text/css"},       {".png", "image/png"},
    };
    auto found = kTypes.find(lower(file.extension().string()));
    return found == kTypes.end() ? "application/octet-stream" : found->second;
}

bool WebRoot::acceptsGzip(std::string_view acceptEncoding) {
    // gzip named on its own counts over "*".
    std::optional<bool> named;
    std::optional<bool> any;
    forEachElement(acceptEncoding, [&](std::string_view element) {
        auto semicolon = element.find(';');
        std::string coding = lower(trimmed(element.substr(0, semicolon)));
        bool refused = false;
        if (semicolon != std::string_view::npos) {
            // "q=0", "q=0.000": not acceptable.
            std::string parameter = lower(trimmed(element.substr(semicolon + 1)));
            if (parameter.starts_with("q=")) {
                std::string_view value = std::string_view(parameter).substr(2);
                refused = !value.empty() && value.find_first_not_of("0.") == std::string_view::npos;
            }
        }
        if (coding == "gzip" || coding == "x-gzip") {
            named = !refused;
        } else if (coding == "*") {
            any = !refused;
        }
    });
    // With "gzip;q=0, *" named is false and any is true, so the answer is no; "*;q=0.5" alone
    // gives yes, and an empty header no.
    return named.value_or(any.value_or(false));
}

bool WebRoot::matches(std::string_view ifNoneMatch, std::string_view etag) {
    bool found = false;
    forEachElement(ifNoneMatch, [&](std::string_view element) {
        // The weak mark is dropped, so W/"ab" matches "ab". The quotes stay on, as etag carries
        // its own.
        if (element.starts_with("W/")) {
            element.remove_prefix(2);
        }
        found = found || element == "*" || element == etag;
    });
    return found;
}

std::optional<fs::path> WebRoot::resolve(const fs::path& relative) const {
    std::error_code error;
    // canonical fails for a path that does not exist, so a missing file ends here.
    fs::path path = fs::canonical(root_ / relative, error);
    if (error) {
        return std::nullopt;
    }
    // Symlinks are followed only as long as they stay inside the root.
    auto [rootEnd, pathAt] = std::mismatch(root_.begin(), root_.end(), path.begin(), path.end());
    // Whole path parts are compared: with root /srv/web, the path /srv/web2/a differs at the
    // second part and is refused, where a plain string prefix would let it pass.
    if (rootEnd != root_.end() || pathAt == path.end() || !fs::is_regular_file(path, error)) {
        return std::nullopt;
    }
    return path;
}

std::optional<WebRoot::File> WebRoot::open(std::string_view relative, bool gzip) {
    fs::path checked;
    std::string_view rest = relative;
    for (;;) {
        auto slash = rest.find('/');
        std::string_view segment = rest.substr(0, slash);
        // Reached after a final slash or for an empty path: "a/b/" becomes a/b/index.html.
        if (slash == std::string_view::npos && segment.empty()) {
            checked /= "index.html";
            break;
        }
        // An empty segment here lies before a slash, as in "a//b" or "/a". The leading dot covers
        // ".." as well as hidden files, and a NUL would cut the path short in the system calls.
        if (segment.empty() || segment.front() == '.' || segment.find('\0') != std::string_view::npos ||
            segment.find('\\') != std::string_view::npos) {
            return std::nullopt;
        }
        checked /= std::string(segment);
        if (slash == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(slash + 1);
    }
    // The plain file must exist even when gzip is wanted; a NAME.gz on its own is not served.
    auto plain = resolve(checked);
    if (!plain) {
        return std::nullopt;
    }
    std::optional<File> file;
    if (gzip) {
        fs::path compressed = checked;
        // += extends the file name, app.js to app.js.gz, where /= would add a new path part.
        compressed += ".gz";
        if (auto path = resolve(compressed)) {
            file = openResolved(*path);
            if (file) {
                file->gzip = true;
            }
        }
    }
    if (!file) {
        file = openResolved(*plain);
    }
    if (file) {
        // Typed by the plain file, since the .gz name would give application/octet-stream.
        file->contentType = contentType(*plain);
    }
    return file;
}

std::optional<WebRoot::File> WebRoot::openResolved(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    // Asked of the descriptor, so type, size and time belong to the file actually opened, even if
    // path has been replaced since resolve.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    File file;
    file.fd = fd;
    file.size = static_cast<std::uint64_t>(status.st_size);
    const std::int64_t modified =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    {
        // The lock covers the lookup and the later store but not the hashing, so a large file does
        // not hold up other requests. Two threads may hash the same new version at once; the later
        // store overwrites the earlier one.
        std::lock_guard lock(mutex_);
        auto found = versions_.find(path.string());
        if (found != versions_.end() && found->second.size == file.size &&
            found->second.modified == modified) {
            file.etag = found->second.etag;
            return file;
        }
    }
    try {
        // File has no destructor to close its descriptor, so a failed hash must close it before
        // the exception leaves.
        file.etag = "\"" + contentHash(fd) + "\"";
    } catch (const std::exception&) {
        ::close(fd);
        throw;
    }
    std::lock_guard lock(mutex_);
    versions_[path.string()] = {file.size, modified, file.etag};
    return file;
}

} // namespace server

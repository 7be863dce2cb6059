/*
 * Turns asset names into full paths along the search paths and reads them, asking the installed
 * hook first and then the asset provider or the disk. Whole reads run through readThroughHook: the
 * hook, fullPathForFilename, openPath, readAll, then the hook's afterDiskRead. One mutex guards
 * the configuration; methods copy what they need and release it before they open files or call the
 * hook, because it is not recursive and a hook may call back in. Setters that can change a lookup
 * also bump the generation counter.
 */
#include "engine/io/FileUtils.h"

#include "engine/base/Log.h"
#include "engine/data/PlistReader.h"
#include "engine/io/PosixAssetProvider.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace engine {

namespace {

std::string withTrailingSlash(std::string directory) {
    if (directory.empty() || directory.back() != '/') directory += '/';
    return directory;
}

// Normalising removes "." and ".." by text alone, without resolving links, which gives the root
// one fixed spelling that openPath can compare as a prefix. If the system cannot make the path
// absolute, the directory is kept as given.
std::string absoluteDirectory(const std::string& directory) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(directory.empty() ? "." : directory, error);
    if (error) return withTrailingSlash(directory);
    return withTrailingSlash(path.lexically_normal().string());
}

std::string defaultWritablePath() {
    // Relative values are passed over, so the folder depends on the current directory only when
    // neither variable holds an absolute path.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
        return withTrailingSlash(data) + "skylarken/";
    }
    if (const char* home = std::getenv("HOME"); home && *home == '/') {
        return withTrailingSlash(home) + ".local/share/skylarken/";
    }
    return absoluteDirectory("data");
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

// The single empty entry stands for the root; an empty list would yield no candidates for relative
// names.
FileUtils::FileUtils() : assetsRoot_(absoluteDirectory(".")), searchPaths_{""} {}

void FileUtils::setAssetsRoot(const std::string& directory) {
    std::string root = absoluteDirectory(directory);
    std::lock_guard<std::mutex> lock(mutex_);
    assetsRoot_ = std::move(root);
    lookupGeneration_.fetch_add(1, std::memory_order_relaxed);
}

std::string FileUtils::getAssetsRoot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return assetsRoot_;
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_ = std::move(paths);
    lookupGeneration_.fetch_add(1, std::memory_order_relaxed);
}

void FileUtils::addSearchPath(std::string path) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.push_back(std::move(path));
    lookupGeneration_.fetch_add(1, std::memory_order_relaxed);
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

// name must not be empty, since front() is read at once; the callers check this. With root "/app/"
// and search paths "", "hd" and "/ext", "a.png" gives "/app/a.png", "/app/hd/a.png" and
// "/ext/a.png".
std::vector<std::string> FileUtils::candidatePaths(std::string_view name) const {
    if (name.front() == '/') return {std::string(name)};
    std::string root;
    std::vector<std::string> paths;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        root = assetsRoot_;
        paths = searchPaths_;
    }
    std::vector<std::string> candidates;
    for (const std::string& path : paths) {
        std::string directory =
            path.empty() ? root : withTrailingSlash(path.front() == '/' ? path : root + path);
        candidates.push_back(directory + std::string(name));
    }
    return candidates;
}

void FileUtils::setAssetProvider(std::shared_ptr<AssetProvider> provider) {
    std::lock_guard<std::mutex> lock(mutex_);
    provider_ = std::move(provider);
    lookupGeneration_.fetch_add(1, std::memory_order_relaxed);
}

std::unique_ptr<AssetProvider::File> FileUtils::openPath(const std::string& path) const {
    std::shared_ptr<AssetProvider> provider;
    std::string root;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        provider = provider_;
        root = assetsRoot_;
    }
    // The root ends in a slash, so "/app/" does not claim "/apple/x.png", while
    // "/app/Data/x.plist" reaches the provider as "Data/x.plist".
    if (provider && path.starts_with(root)) return provider->open(path.substr(root.size()));
    return PosixAssetProvider::openPath(path);
}

std::unique_ptr<AssetProvider::File> FileUtils::openFile(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (const std::string& candidate : candidatePaths(name)) {
        if (auto file = openPath(candidate)) return file;
    }
    return nullptr;
}

std::string FileUtils::fullPathForFilename(std::string_view name) const {
    if (name.empty() || name.front() == '/') return std::string(name);
    for (const std::string& candidate : candidatePaths(name)) {
        // Opening is the existence test, so assets that only the provider can see are found too;
        // the opened file is dropped at once.
        if (openPath(candidate)) return candidate;
    }
    return std::string(name);
}

std::string FileUtils::findCaseVariant(std::string_view name) const {
    if (name.empty()) return {};
    auto lower = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    // Lists the folders on disk directly, not through the provider; a folder that cannot be listed
    // just moves the search to the next candidate. Only the last part of the path is compared
    // without case, the folders are used as spelled.
    for (const std::string& candidate : candidatePaths(name)) {
        const std::filesystem::path wanted(candidate);
        const std::string leaf = wanted.filename().string();
        std::error_code error;
        for (std::filesystem::directory_iterator it(wanted.parent_path(), error), end; !error && it != end;
             it.increment(error)) {
            std::string other = it->path().filename().string();
            if (other != leaf && lower(other) == lower(leaf) && isRegularFile(it->path().string()))
                return other;
        }
    }
    return {};
}

bool FileUtils::isFileExist(std::string_view name) const {
    if (name.empty()) return false;
    if (auto reader = hook(); reader && reader->contains(name)) return true;
    return openPath(fullPathForFilename(name)) != nullptr;
}

void FileUtils::setWritablePath(const std::string& directory) {
    std::string path = absoluteDirectory(directory);
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = std::move(path);
}

std::string FileUtils::getWritablePath() const {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The default is picked once and kept, so later changes to the environment have no effect.
        if (writablePath_.empty()) writablePath_ = defaultWritablePath();
        path = writablePath_;
    }
    std::error_code error;
    // Runs on each call, outside the lock, so a folder deleted meanwhile is made again. The path
    // is returned even when this fails.
    std::filesystem::create_directories(path, error);
    if (error) ENGINE_LOG("files: cannot create %s: %s", path.c_str(), error.message().c_str());
    return path;
}

std::optional<std::string> FileUtils::getFileData(std::string_view name) const {
    return readThroughHook(name, false);
}

std::optional<std::string> FileUtils::getFileHead(std::string_view name, std::size_t length) const {
    if (name.empty()) return std::nullopt;
    std::shared_ptr<ReadHook> reader = hook();
    if (reader) {
        if (auto bytes = reader->readHead(name, length)) return bytes;
    }
    std::unique_ptr<AssetProvider::File> file = openPath(fullPathForFilename(name));
    if (!file) return std::nullopt;
    // Sized by the shorter of length and file size, so a smaller count from read means an error:
    // 64 bytes asked of a 10-byte file must give 10.
    std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(length, file->size())), '\0');
    if (file->read(0, bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
    // The hook gets only these leading bytes here, not the whole file.
    if (reader) reader->afterDiskRead(name, bytes);
    return bytes;
}

std::optional<std::string> FileUtils::getFileDataFromPackage(std::string_view name) const {
    return readThroughHook(name, true);
}

std::optional<std::string> FileUtils::readThroughHook(std::string_view name, bool packageRead) const {
    // One copy serves the whole read, so read and afterDiskRead go to the same hook even if
    // setReadHook runs in between.
    std::shared_ptr<ReadHook> reader = hook();
    if (reader && !name.empty()) {
        if (auto bytes = reader->read(name)) return bytes;
    }
    std::optional<std::string> bytes;
    std::string path;
    if (!name.empty()) {
        path = fullPathForFilename(name);
        std::string content;
        // bytes is set only after a complete read, which keeps an empty file apart from a failure.
        if (auto file = openPath(path); file && AssetProvider::readAll(*file, content))
            bytes = std::move(content);
    }
    if (!bytes) {
        int length = static_cast<int>(name.size());
        if (packageRead) {
            ENGINE_LOG("2 Get data from file(%.*s) failed!", length, name.data());
        } else {
            ENGINE_LOG("1 Get data from file(%.*s) failed!", length, name.data());
        }
        return std::nullopt;
    }
    // The resolved path decides, not the name, so an absolute name below the root also counts as
    // packaged and skips afterDiskRead.
    bool inPackage = packageRead && path.starts_with(getAssetsRoot());
    if (reader && !inPackage) reader->afterDiskRead(name, *bytes);
    return bytes;
}

RefPtr<Value> FileUtils::createDictionaryWithContentsOfFile(std::string_view name) const {
    std::optional<std::string> bytes = getFileData(name);
    if (!bytes) return Value::makeDictionary();
    std::string_view document(*bytes);
    // Without a zero byte, find gives npos and substr keeps the whole text.
    document = document.substr(0, document.find('\0'));
    RefPtr<Value> root = PlistReader::parse(document, name);
    if (!root) return Value::makeDictionary();
    if (!root->isDictionary()) {
        ENGINE_LOG("plist: %.*s: the root is not a dictionary", static_cast<int>(name.size()), name.data());
        return Value::makeDictionary();
    }
    return root;
}

void FileUtils::setReadHook(std::shared_ptr<ReadHook> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    hook_ = std::move(hook);
    lookupGeneration_.fetch_add(1, std::memory_order_relaxed);
}

std::shared_ptr<FileUtils::ReadHook> FileUtils::hook() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return hook_;
}

} // namespace engine

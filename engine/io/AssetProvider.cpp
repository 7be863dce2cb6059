/*
 * Reads an asset whole by repeated reads into a local string, so the caller's bytes change only on
 * success; an empty asset succeeds.
 */
#include "engine/io/AssetProvider.h"

namespace engine {

bool AssetProvider::readAll(File& file, std::string& bytes) {
    const std::uint64_t size = file.size();
    std::string content(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < content.size()) {
        const std::size_t n = file.read(done, content.data() + done, content.size() - done);
        if (n == 0) return false;
        done += n;
    }
    bytes = std::move(content);
    return true;
}

} // namespace engine

// respack ASSETS_DIR OUT_DIR [--scramble NAME ...]
// Writes OUT_DIR/RES_INFO and OUT_DIR/RES_DATA from every file below ASSETS_DIR, and for each NAME (an
// asset name below ASSETS_DIR) the scrambled loose copy OUT_DIR/NAME.qvz.
#include "game/resources/ResPackKey.h"
#include "tools/respack/ResPackBuilder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Written beside the target and renamed over it, so an interrupted run never leaves half a pack.
bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
    // A failure to create the folder is not reported here: it shows up when the temporary file
    // cannot be opened, and the rename below reuses ec.
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // The suffix is added to the full name, so the temporary file sits in the target's folder and
    // the rename stays within it.
    const std::filesystem::path tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing pushes buffered bytes out before the test, which also catches an earlier failed
        // open or write. The enclosing block then closes the stream before the rename.
        if (!out.flush()) {
            std::fprintf(stderr, "respack: cannot write %s\n", tmp.string().c_str());
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::fprintf(stderr, "respack: cannot write %s: %s\n", path.string().c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

// Returns 2, so a caller can tell a bad command line from the 1 given for failed work.
int usage() {
    std::fprintf(stderr, "usage: respack ASSETS_DIR OUT_DIR [--scramble NAME ...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return usage();
    }
    const std::filesystem::path assets = argv[1];
    const std::filesystem::path outDir = argv[2];
    std::vector<std::string> scrambled;
    for (int i = 3; i < argc; ++i) {
        // Each name needs its own flag, as in "--scramble a --scramble b"; a flag with no name
        // after it ends in the usage text.
        if (std::string_view(argv[i]) == "--scramble" && i + 1 < argc) {
            scrambled.emplace_back(argv[++i]);
        } else {
            return usage();
        }
    }

    std::string error;
    auto entries = respack::ResPackBuilder::collect(assets, &error);
    // When collecting fails, build is skipped and error still holds the collector's reason, so one
    // check covers both stages.
    auto pack = entries ? respack::ResPackBuilder::build(*entries, &error) : std::nullopt;
    if (!pack) {
        std::fprintf(stderr, "respack: %s\n", error.c_str());
        return 1;
    }
    if (!writeFile(outDir / "RES_INFO", pack->info) || !writeFile(outDir / "RES_DATA", pack->data)) {
        return 1;
    }
    for (const std::string& name : scrambled) {
        // The match is exact, so a name in a subfolder must be given with "/" separators, as in
        // "ui/a.png".
        const auto found = std::find_if(entries->begin(), entries->end(),
                                        [&](const auto& entry) { return entry.first == name; });
        if (found == entries->end()) {
            std::fprintf(stderr, "respack: no asset named %s\n", name.c_str());
            return 1;
        }
        // The suffix follows the existing extension: "ui/a.png" becomes "ui/a.png.qvz", with the
        // ui folder created on demand. The bytes come from the loaded entries, and the pack keeps
        // its own unscrambled copy.
        if (!writeFile(outDir / (name + ".qvz"),
                       respack::ResPackBuilder::scramble(found->second, game::kResPackScrambleKey))) {
            return 1;
        }
    }
    std::printf("respack: %zu assets, %zu bytes\n", entries->size(), pack->data.size());
    return 0;
}

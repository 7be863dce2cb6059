#pragma once

// Runs `skylarken --view` as a separate program, the way artists and CI do, and reads back what it
// showed: the exit status, both output streams, the driver's scene dump and the screenshot's pixels.
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/render/Image.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace viewer::test {

namespace fs = std::filesystem;

inline const fs::path kFixtures = fs::path(SKYLARKEN_SHARED_FIXTURES) / "thirdparty";
constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

struct ViewRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A private folder for one test's files, removed afterwards.
class ScratchDir {
public:
    ScratchDir()
        : path_(fs::temp_directory_path() /
                ("skylarken-viewer-" + std::to_string(::getpid()) + "-" + std::to_string(next()))) {
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    static int next() {
        static int counter = 0;
        return ++counter;
    }
    fs::path path_;
};

inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The program, headless, with the given arguments after "--view FILE", from the folder cwd; a driver
// script, when given, on standard input.
inline ViewRun view(const std::string& file, const std::string& flags, const ScratchDir& scratch,
                    const std::string& script = "", const fs::path& cwd = fs::current_path()) {
    const fs::path input = scratch / "script.txt";
    const fs::path errors = scratch / "stderr.txt";
    std::ofstream(input) << script;
    const std::string command = "cd " + quoted(cwd.string()) + " && " + SKYLARKEN_PROGRAM +
                                " --headless --data-dir " + quoted((scratch / "data").string()) + " --view " +
                                quoted(file) + " " + flags + (script.empty() ? "" : " --script -") + " < " +
                                quoted(input.string()) + " 2> " + quoted(errors.string());
    ViewRun result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = readText(errors);
    return result;
}

inline engine::Image loadPicture(const fs::path& file) {
    engine::SdlImageCodec::install();
    engine::Image image;
    image.initWithImageFile(file.string());
    return image;
}

// The JSON of the first "DUMP " line.
inline nlohmann::json dumpOf(const std::string& out) {
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("DUMP ", 0) == 0) return nlohmann::json::parse(line.substr(5), nullptr, false);
    }
    return nullptr;
}

// Every node of the dump for which keep(node) holds, in tree order.
template <typename Keep>
void collect(const nlohmann::json& node, Keep keep, std::vector<nlohmann::json>& out) {
    if (!node.is_object()) return;
    if (keep(node)) out.push_back(node);
    for (const nlohmann::json& child : node["children"])
        collect(child, keep, out);
}

// A node's box as screenshot pixels at render scale 1: left and top, y down.
struct PixelBox {
    int left, top, width, height;
};
inline PixelBox pixelBox(const nlohmann::json& node) {
    const auto& box = node["box"];
    const double left = box[0], bottom = box[1], right = box[2], top = box[3];
    return {static_cast<int>(std::lround(left)), static_cast<int>(std::lround(kHeight - top)),
            static_cast<int>(std::lround(right - left)), static_cast<int>(std::lround(top - bottom))};
}

inline bool sameColour(engine::Color4B a, engine::Color4B b, int tolerance = 0) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Standard error holds exactly one line of the program's own; the picture decoder's warnings ("libpng
// ...") may come before it.
inline bool oneLineOfOurs(const std::string& err) {
    std::istringstream lines(err);
    std::string line;
    int ours = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("skylarken: ", 0) == 0) {
            ++ours;
        } else if (line.rfind("libpng ", 0) != 0) {
            return false;
        }
    }
    return ours == 1;
}

} // namespace viewer::test

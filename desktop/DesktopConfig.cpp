#include "desktop/DesktopConfig.h"

#include "engine/base/Log.h"
#include "engine/io/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

namespace desktop {

namespace {

constexpr int kDeviceIdDigits = 16;

std::string newDeviceId() {
    std::random_device entropy;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string id;
    for (int i = 0; i < kDeviceIdDigits; ++i)
        id += "0123456789abcdef"[digit(entropy)];
    return id;
}

enum class Content { Object, Damaged, Unreadable };

struct Read {
    Content content = Content::Object;
    nlohmann::json object = nlohmann::json::object();
    std::string reason; // why it could not be read
};

// The file's object: an empty one when there is no file (or an empty one, what an interrupted in-place
// write of older versions left); a file that exists but cannot be read, or holds something else, says so.
Read readObject(const std::string& file) {
    Read read;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found) return read;
    read.content = Content::Unreadable;
    if (error) {
        read.reason = error.message();
        return read;
    }
    if (!std::filesystem::is_regular_file(status)) {
        read.reason = "not a plain file";
        return read;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        read.reason = std::strerror(errno);
        return read;
    }
    std::stringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        read.reason = "read failed";
        return read;
    }
    read.content = Content::Object;
    if (content.str().empty()) return read;
    nlohmann::json object = nlohmann::json::parse(content.str(), nullptr, false);
    if (!object.is_object()) {
        read.content = Content::Damaged;
        return read;
    }
    read.object = std::move(object);
    return read;
}

// Replaced whole, never in place: a kill mid-write must not cost the player the identity. The new file
// is readable by its owner only.
bool writeObject(const std::string& file, const nlohmann::json& object) {
    engine::AtomicFile::Result written = engine::AtomicFile::write(file, object.dump(2) + "\n");
    if (!written.ok) ENGINE_LOG("cannot write %s: %s", written.failedFile.c_str(), written.reason.c_str());
    return written.ok;
}

// A missing key or a value of another type leaves field as it was; an empty string counts as a
// value and replaces the default.
void take(const nlohmann::json& object, const char* key, std::string& field) {
    auto it = object.find(key);
    if (it != object.end() && it->is_string()) field = it->get<std::string>();
}

} // namespace

std::string DesktopConfig::standInIdFile(const std::string& file) {
    return file + ".device_id";
}

DesktopConfig DesktopConfig::load(const std::string& file) {
    DesktopConfig config;
    // What a write killed half-way left; the file itself is whole.
    if (engine::AtomicFile::removeLeftover(file))
        ENGINE_LOG("removed %s, left by an interrupted write", engine::AtomicFile::temporaryOf(file).c_str());
    Read read = readObject(file);
    if (read.content == Content::Unreadable) {
        ENGINE_LOG(
            "configuration %s cannot be read (%s): defaults and a device id for this run only, file left "
            "as it is",
            file.c_str(), read.reason.c_str());
    } else if (read.content == Content::Damaged) {
        ENGINE_LOG("configuration %s is not a JSON object: defaults used, file left as it is", file.c_str());
    }
    const nlohmann::json& object = read.object;
    take(object, "game_server", config.gameServer);
    take(object, "filter_server", config.filterServer);
    take(object, "app_key", config.appKey);
    take(object, "analytics_key", config.analyticsKey);
    take(object, "analytics_channel", config.analyticsChannel);
    take(object, "device_id", config.deviceId);
    if (auto it = object.find("music_enable"); it != object.end() && it->is_number_integer()) {
        config.musicEnable = it->get<int>();
    }
    if (auto it = object.find("host_tokens"); it != object.end() && it->is_object()) {
        for (const auto& [id, token] : it->items()) {
            if (token.is_string()) config.hostTokens[id] = token.get<std::string>();
        }
    }
    if (read.content == Content::Unreadable) {
        config.deviceId = newDeviceId();
        return config;
    }

    // While the file is damaged, one id stands in for the one it holds, kept in a file of its own; once the
    // file is whole again the stand-in goes (into it, when it names no id of its own).
    const std::string standIn = standInIdFile(file);
    Read kept = readObject(standIn);
    std::string keptId;
    if (kept.content == Content::Object) take(kept.object, "device_id", keptId);
    if (read.content == Content::Damaged) {
        config.deviceId = keptId.empty() ? newDeviceId() : keptId;
        if (keptId.empty() && !writeObject(standIn, nlohmann::json{{"device_id", config.deviceId}})) {
            ENGINE_LOG("device id could not be kept in %s", standIn.c_str());
        }
        return config;
    }
    if (config.deviceId.empty()) {
        config.deviceId = keptId.empty() ? newDeviceId() : keptId;
        read.object["device_id"] = config.deviceId;
        if (!writeObject(file, read.object)) {
            ENGINE_LOG("device id could not be kept in %s", file.c_str());
            return config;
        }
    }
    std::error_code error;
    std::filesystem::remove(standIn, error);
    return config;
}

bool DesktopConfig::keepHostToken(const std::string& file, const std::string& deviceId,
                                  const std::string& token) {
    Read read = readObject(file);
    if (read.content != Content::Object) return false;
    nlohmann::json& tokens = read.object["host_tokens"];
    if (!tokens.is_object()) tokens = nlohmann::json::object();
    tokens[deviceId] = token;
    // Owner only before the token is written into it.
    { std::ofstream touch(file, std::ios::binary | std::ios::app); }
    std::error_code error;
    std::filesystem::permissions(file,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, error);
    return !error && writeObject(file, read.object);
}

} // namespace desktop

/*
 * Reads the desktop settings from a JSON object over the struct's defaults, and writes back only a
 * new device id or a host token. Both writes start from the whole object as read, change one entry
 * and replace the file, so keys unknown here survive.
 */
#include "desktop/DesktopConfig.h"

#include "engine/base/Log.h"
#include "engine/io/AtomicFile.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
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

// The file's object: an empty one when there is no file (or an empty one, what an interrupted in-place
// write of older versions left), nullopt when it holds something else.
std::optional<nlohmann::json> readObject(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nlohmann::json::object();
    std::stringstream content;
    content << in.rdbuf();
    if (content.str().empty()) return nlohmann::json::object();
    // With exceptions off, malformed text parses to a discarded value, which is no object and so
    // ends as nullopt too.
    nlohmann::json object = nlohmann::json::parse(content.str(), nullptr, false);
    if (!object.is_object()) return std::nullopt;
    return object;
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

DesktopConfig DesktopConfig::load(const std::string& file) {
    DesktopConfig config;
    std::optional<nlohmann::json> read = readObject(file);
    const bool usable = read.has_value();
    if (!usable)
        ENGINE_LOG("configuration %s is not a JSON object: defaults used, file left as it is", file.c_str());
    nlohmann::json object = usable ? std::move(*read) : nlohmann::json::object();
    take(object, "game_server", config.gameServer);
    take(object, "filter_server", config.filterServer);
    take(object, "app_key", config.appKey);
    take(object, "analytics_key", config.analyticsKey);
    take(object, "analytics_channel", config.analyticsChannel);
    take(object, "device_id", config.deviceId);
    // Only a JSON integer counts: 0 is taken, while true or 1.0 leaves the default 1.
    if (auto it = object.find("music_enable"); it != object.end() && it->is_number_integer()) {
        config.musicEnable = it->get<int>();
    }
    if (auto it = object.find("host_tokens"); it != object.end() && it->is_object()) {
        for (const auto& [id, token] : it->items()) {
            if (token.is_string()) config.hostTokens[id] = token.get<std::string>();
        }
    }

    // An absent, non-string or empty id arrives here as empty. If the write fails, the new id
    // still serves this run, but the next load may make another.
    if (config.deviceId.empty()) {
        config.deviceId = newDeviceId();
        if (usable) {
            object["device_id"] = config.deviceId;
            if (!writeObject(file, object)) ENGINE_LOG("device id could not be kept in %s", file.c_str());
        }
    }
    return config;
}

bool DesktopConfig::keepHostToken(const std::string& file, const std::string& deviceId,
                                  const std::string& token) {
    std::optional<nlohmann::json> object = readObject(file);
    if (!object) return false;
    // An absent key is inserted as null. That, or a value of another type, becomes an empty object
    // first, because indexing a string or number by key would throw.
    nlohmann::json& tokens = (*object)["host_tokens"];
    if (!tokens.is_object()) tokens = nlohmann::json::object();
    tokens[deviceId] = token;
    // Owner only before the token is written into it.
    { std::ofstream touch(file, std::ios::binary | std::ios::app); }
    // The append-mode open above makes sure the file exists, which the permission change needs,
    // and keeps content already in it.
    std::error_code error;
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, error);
    // A failed permission change stops here, before the token reaches the disk.
    return !error && writeObject(file, *object);
}

} // namespace desktop

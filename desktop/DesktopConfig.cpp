#include "desktop/DesktopConfig.h"

#include "engine/base/Log.h"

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

void take(const nlohmann::json& object, const char* key, std::string& field) {
    auto it = object.find(key);
    if (it != object.end() && it->is_string()) field = it->get<std::string>();
}

} // namespace

DesktopConfig DesktopConfig::load(const std::string& file) {
    DesktopConfig config;
    nlohmann::json object = nlohmann::json::object();
    bool usable = true;
    std::ifstream in(file, std::ios::binary);
    if (in) {
        std::stringstream content;
        content << in.rdbuf();
        object = nlohmann::json::parse(content.str(), nullptr, false);
        if (!object.is_object()) {
            ENGINE_LOG("configuration %s is not a JSON object: defaults used, file left as it is",
                       file.c_str());
            object = nlohmann::json::object();
            usable = false;
        }
    }
    take(object, "game_server", config.gameServer);
    take(object, "filter_server", config.filterServer);
    take(object, "app_key", config.appKey);
    take(object, "analytics_key", config.analyticsKey);
    take(object, "analytics_channel", config.analyticsChannel);
    take(object, "device_id", config.deviceId);
    if (auto it = object.find("music_enable"); it != object.end() && it->is_number_integer()) {
        config.musicEnable = it->get<int>();
    }

    if (config.deviceId.empty()) {
        config.deviceId = newDeviceId();
        if (usable) {
            object["device_id"] = config.deviceId;
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << object.dump(2) << "\n";
            if (!out) ENGINE_LOG("device id could not be kept in %s", file.c_str());
        }
    }
    return config;
}

} // namespace desktop

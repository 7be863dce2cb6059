#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

// A JSON object read the lenient way servers' replies need: keys match with ASCII letter case ignored
// (an exact spelling wins when both exist), a key of the wrong type reads as absent, and a body that is
// malformed or not an object reads as an object without keys. Nothing here throws.
class JsonObject {
public:
    JsonObject();
    // Logs one line naming sourceName when the text is malformed or not an object.
    static JsonObject parse(std::string_view text, std::string_view sourceName = "json");

    bool has(std::string_view key) const { return find(key) != nullptr; }
    std::size_t size() const { return object_.size(); }
    // A JSON number cut towards zero and clamped to the int range; defaultValue when absent or not a
    // number (true/false and "5" are not numbers).
    int getInt(std::string_view key, int defaultValue) const;
    // A JSON string; defaultValue when absent or not a string.
    std::string getString(std::string_view key, std::string_view defaultValue) const;
    // A nested object; an object without keys when absent or not an object.
    JsonObject getObject(std::string_view key) const;

private:
    explicit JsonObject(nlohmann::json object);
    const nlohmann::json* find(std::string_view key) const;

    nlohmann::json object_; // always an object
};

} // namespace engine

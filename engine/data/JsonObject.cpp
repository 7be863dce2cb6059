/*
 * Reads settings-like JSON tolerantly. Text that is malformed or not an object is logged and
 * becomes an empty object, and a getter returns its default when the key is missing or the value
 * has the wrong type. The getters share one lookup, so they match keys alike.
 */
#include "engine/data/JsonObject.h"

#include "engine/base/Log.h"

#include <climits>
#include <cmath>

namespace engine {

namespace {
// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

// Converting an out-of-range double to int is undefined, so the limits are tested before the cast:
// 2.9 gives 2, -2.9 gives -2 and 1e12 gives INT_MAX.
int clampedInt(double number) {
    if (std::isnan(number)) return 0;
    number = std::trunc(number);
    if (number <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (number >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(number);
}
} // namespace

JsonObject::JsonObject() : object_(nlohmann::json::object()) {}

// The value should be a JSON object, because find calls key() on its iterators, which throws for
// an array.
JsonObject::JsonObject(nlohmann::json object) : object_(std::move(object)) {}

JsonObject JsonObject::parse(std::string_view text, std::string_view sourceName) {
    try {
        // The final false turns off parse exceptions; malformed text comes back as a discarded
        // value, which is_object() rejects.
        nlohmann::json parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
        if (parsed.is_object()) return JsonObject(std::move(parsed));
        ENGINE_LOG("json: %.*s: %s, read as an empty object", static_cast<int>(sourceName.size()),
                   sourceName.data(), parsed.is_discarded() ? "malformed" : "not an object");
    } catch (const std::exception& error) {
        ENGINE_LOG("json: %.*s: %s, read as an empty object", static_cast<int>(sourceName.size()),
                   sourceName.data(), error.what());
    }
    return JsonObject();
}

// An exact match wins, so "Name" and "name" can coexist; otherwise the first match in the object's
// own order is taken. The pointer refers into object_ and must not outlive it.
const nlohmann::json* JsonObject::find(std::string_view key) const {
    auto exact = object_.find(key);
    if (exact != object_.end()) return &*exact;
    for (auto it = object_.begin(); it != object_.end(); ++it) {
        if (sameIgnoringCase(it.key(), key)) return &*it;
    }
    return nullptr;
}

int JsonObject::getInt(std::string_view key, int defaultValue) const {
    const nlohmann::json* value = find(key);
    if (!value) return defaultValue;
    // Tested first because is_number_integer() is also true for unsigned values, and
    // 18446744073709551615 read as signed would turn into -1 instead of INT_MAX.
    if (value->is_number_unsigned()) {
        auto number = value->get<std::uint64_t>();
        return number > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(number);
    }
    if (value->is_number_integer()) {
        auto number = value->get<std::int64_t>();
        if (number > INT_MAX) return INT_MAX;
        if (number < INT_MIN) return INT_MIN;
        return static_cast<int>(number);
    }
    if (value->is_number_float()) return clampedInt(value->get<double>());
    return defaultValue;
}

std::string JsonObject::getString(std::string_view key, std::string_view defaultValue) const {
    const nlohmann::json* value = find(key);
    // Numbers are not converted to text; they give the default.
    if (!value || !value->is_string()) return std::string(defaultValue);
    return value->get_ref<const std::string&>();
}

JsonObject JsonObject::getObject(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (!value || !value->is_object()) return JsonObject();
    // Copies the nested object, so the result does not depend on this one's lifetime.
    return JsonObject(*value);
}

} // namespace engine

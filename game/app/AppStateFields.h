#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace game {

class AppState;

// The app-state fields by their names, for the test driver: `set FIELD VALUE` writes one, `state` reads
// them all. Fields a host entry stores are written with release ordering, as the entry would.
class AppStateFields {
public:
    // Every field name, in declaration order.
    static std::vector<std::string> names();
    // Writes one field from text: integers in decimal, booleans as "0"/"1", texts as given. Returns false
    // (and changes nothing) for an unknown name or a value that does not fit the field's type.
    static bool set(AppState& state, std::string_view name, std::string_view value);
    // One JSON object with every field by name: numbers, booleans, strings; the task text as an array;
    // the queue of course rows as its length, "arrWallInfos".
    static std::string toJson(const AppState& state);
};

} // namespace game

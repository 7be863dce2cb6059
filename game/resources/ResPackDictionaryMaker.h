#pragma once

#include "engine/base/RefPtr.h"
#include "engine/data/Value.h"

#include <string_view>

namespace game {

// Turns a property list held in memory (an entry of the resource pack, or its decoded index) into an
// engine dictionary, with the same reader the loose files go through, so a file yields the same
// dictionary from the pack as from the disk.
class ResPackDictionaryMaker {
public:
    // The root dictionary, or null for an empty buffer, a malformed document or another kind of root.
    // The text ends at the first zero byte.
    static engine::RefPtr<engine::Value> dictionaryWithContentsOfBuffer(std::string_view buffer);
};

} // namespace game

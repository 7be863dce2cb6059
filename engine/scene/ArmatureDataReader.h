#pragma once

#include "engine/scene/ArmatureData.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Reads the ".ExportJson" skeletal-animation format. Lenient where real files vary: a missing or
// mistyped field takes its default, a "color" may be an object or an array holding one, frames are sorted
// by index, a speed scale that is not positive plays at 1. Never throws.
class ArmatureDataReader {
public:
    // nullopt, with a log line naming path, when text is not JSON or its root is not an object.
    static std::optional<ArmatureFileData> parse(std::string_view text, const std::string& path);
};

} // namespace engine

#pragma once

#include "engine/base/Color4B.h"

#include <algorithm>
#include <cmath>

namespace engine {

// A colour with alpha, 0..1 per channel: particle colours as the effect files store them.
struct Color4F {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

    constexpr bool operator==(const Color4F& o) const = default;

    Color4B toColor4B() const {
        auto channel = [](float v) {
            return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        };
        return {channel(r), channel(g), channel(b), channel(a)};
    }
};

} // namespace engine

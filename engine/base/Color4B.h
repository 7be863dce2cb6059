#pragma once

#include "engine/base/Color3B.h"

#include <cstdint>

namespace engine {

// A colour with alpha, 0..255 per channel: pixels, colour layers, vertex colours.
struct Color4B {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(std::uint8_t pr, std::uint8_t pg, std::uint8_t pb, std::uint8_t pa)
        : r(pr), g(pg), b(pb), a(pa) {}
    constexpr Color4B(const Color3B& c, std::uint8_t pa) : r(c.r), g(c.g), b(c.b), a(pa) {}

    constexpr bool operator==(const Color4B& o) const = default;
};

} // namespace engine

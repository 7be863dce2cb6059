#pragma once

namespace engine {

// Frame times are sums of float steps (1/60 s is not exact in binary), so "the accumulated time reached
// the duration" allows for a rounding error far below any real frame.
constexpr double kTimeEpsilon = 1e-6;

constexpr bool timeReached(double elapsed, double duration) {
    return elapsed + kTimeEpsilon >= duration;
}

} // namespace engine

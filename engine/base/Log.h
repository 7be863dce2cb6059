#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// The engine's diagnostic log. Each call is one line; the default sink prints "LOG <text>" on standard
// output, which the desktop test driver relies on. Thread-safe.
class Log {
public:
    using Sink = std::function<void(std::string_view line)>;

    // printf-style; a line longer than 16 KiB is cut, never overflowing.
    static void print(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;
    static void write(std::string_view line);
    // Replaces the sink; an empty function restores the default. Returns the previous sink.
    static Sink setSink(Sink sink);
};

// Shorthand used throughout the engine and the game.
#define ENGINE_LOG(...) ::engine::Log::print(__VA_ARGS__)

} // namespace engine

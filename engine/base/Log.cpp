/*
 * Formats diagnostic lines and hands each to one process-wide sink, or to standard output while
 * none is set. Writing and swapping sinks share one mutex, so a sink runs with it held and must
 * not log or replace the sink itself.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {
std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

Log::Sink& currentSink() {
    static Log::Sink sink;
    return sink;
}

void defaultSink(std::string_view line) {
    std::fprintf(stdout, "LOG %.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stdout);
}
} // namespace

void Log::print(const char* format, ...) {
    char buffer[16384];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    // vsnprintf returns the length the whole text needed, not what it stored: a result of 20000 is
    // cut to 16383, leaving out the terminator.
    auto length =
        static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n) : sizeof buffer - 1;
    write(std::string_view(buffer, length));
}

void Log::write(std::string_view line) {
    std::lock_guard<std::mutex> lock(logMutex());
    if (currentSink()) {
        currentSink()(line);
    } else {
        defaultSink(line);
    }
}

Log::Sink Log::setSink(Sink sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

} // namespace engine

#pragma once

#include <string>

namespace desktop {

// The desktop's web browser (xdg-open), for the host's ranking pages.
class SystemBrowser {
public:
    // Opens url where a display exists; otherwise, or when xdg-open cannot start, only a log line says so.
    static void open(const std::string& url);
};

} // namespace desktop

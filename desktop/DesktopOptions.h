#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace desktop {

// The command line of the desktop program.
struct DesktopOptions {
    bool headless = false;
    std::optional<std::uint32_t> seed;
    std::string dataDir;    // writable directory; empty = the user's data directory
    std::string assetsDir;  // empty = the assets folder found beside the program or the source tree
    std::string language;   // device language code; empty = from the environment
    std::string configFile; // empty = the configuration file in the data directory
    std::string scriptFile; // test driver script; "-" = standard input
    std::optional<long> frames;
    std::string screenshot;
    float renderScale = 1.0f; // headless surface size as a fraction of the design size
    bool drawEveryFrame = false;
    std::string deviceId;
    bool autoplay = false;
    std::string autoplayMode = "normal"; // --autoplay-mode: normal, duel, race or revenge
    bool help = false;                   // --help: the usage, nothing else
    std::string viewFile;                // --view: show this art file instead of running the game
    std::string shotsDir;       // --autoplay: pictures of one round into this folder, then the program ends
    std::string frameTimesFile; // --frame-times: when each frame began and ended, written as the run ends

    // Parses argv; false with a message in error on an unknown flag, a missing or bad value.
    static bool parse(int argc, const char* const* argv, DesktopOptions& out, std::string& error);
    static const char* usage();
};

} // namespace desktop

/*
 * Turns the command line into a DesktopOptions, reading from left to right and stopping at the
 * first argument it cannot accept. Flags with a value fetch it through one shared helper. Numbers
 * and the autoplay mode are checked on the spot, while paths, the language and the device id are
 * taken as written. Whether the flags make sense together is not judged here.
 */
#include "desktop/DesktopOptions.h"

#include "desktop/AutoPlayer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace desktop {

namespace {
// True only when the whole text is one number that fits T. "12" passes; "12x" stops before the end
// and fails, as do an empty text, a leading plus sign and a value out of range.
template <typename T> bool parseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

bool parseScale(const std::string& text, float& out) {
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // strtof stops at the first character it cannot use, so the x of "0.5x" is found at end and
    // refused. It also accepts "nan", which would slip through both comparisons, hence the test
    // for a finite value.
    if (text.empty() || *end != '\0' || !std::isfinite(value) || value <= 0.0f || value > 4.0f) return false;
    out = value;
    return true;
}
} // namespace

const char* DesktopOptions::usage() {
    return "usage: skylarken [--headless] [--seed N] [--data-dir DIR] [--assets DIR] [--lang CODE]\n"
           "                 [--config FILE] [--script FILE|-] [--frames N] [--screenshot FILE]\n"
           "                 [--render-scale S] [--draw-every-frame] [--device-id ID] [--autoplay] [--shots "
           "DIR]\n"
           "                 [--autoplay-mode normal|duel|race|revenge] [--frame-times FILE]\n"
           "       skylarken --view FILE [--frames N] [--screenshot FILE] [--headless] [--render-scale S]\n"
           "       skylarken --help\n";
}

bool DesktopOptions::parse(int argc, const char* const* argv, DesktopOptions& out, std::string& error) {
    // Starts from the defaults, so nothing from an earlier use of out survives. After a failure
    // out still holds the flags read before the bad one.
    out = DesktopOptions();
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it as a flag. Its
        // form is not checked: "--lang --help" sets the language to "--help".
        auto value = [&](std::string& target) {
            if (i + 1 >= argc) {
                error = flag + " needs a value";
                return false;
            }
            target = argv[++i];
            return true;
        };
        std::string text;
        if (flag == "--headless") {
            out.headless = true;
        } else if (flag == "--help") {
            out.help = true;
        } else if (flag == "--draw-every-frame") {
            out.drawEveryFrame = true;
        } else if (flag == "--autoplay") {
            out.autoplay = true;
        } else if (flag == "--data-dir") {
            if (!value(out.dataDir)) return false;
        } else if (flag == "--assets") {
            if (!value(out.assetsDir)) return false;
        } else if (flag == "--lang") {
            if (!value(out.language)) return false;
        } else if (flag == "--config") {
            if (!value(out.configFile)) return false;
        } else if (flag == "--script") {
            if (!value(out.scriptFile)) return false;
        } else if (flag == "--screenshot") {
            if (!value(out.screenshot)) return false;
        } else if (flag == "--view") {
            if (!value(out.viewFile)) return false;
        } else if (flag == "--shots") {
            if (!value(out.shotsDir)) return false;
        } else if (flag == "--frame-times") {
            if (!value(out.frameTimesFile)) return false;
        } else if (flag == "--autoplay-mode") {
            if (!value(text)) return false;
            AutoPlayer::Mode mode;
            // Parsed only to refuse a bad name at once; the options keep the text, and mode is
            // dropped.
            if (!AutoPlayer::parseMode(text, mode)) {
                error = "--autoplay-mode needs normal, duel, race or revenge, not \"" + text + "\"";
                return false;
            }
            out.autoplayMode = text;
        } else if (flag == "--device-id") {
            if (!value(out.deviceId)) return false;
        } else if (flag == "--seed") {
            // The type sets the range: 4294967295 is accepted, 4294967296 is not.
            std::uint32_t seed = 0;
            if (!value(text)) return false;
            if (!parseNumber(text, seed)) {
                error = "--seed needs an unsigned 32-bit number, not \"" + text + "\"";
                return false;
            }
            out.seed = seed;
        } else if (flag == "--frames") {
            long frames = 0;
            if (!value(text)) return false;
            if (!parseNumber(text, frames) || frames < 0) {
                error = "--frames needs a count of 0 or more, not \"" + text + "\"";
                return false;
            }
            // A count of 0 is stored like any other and differs from leaving the flag out, when
            // frames stays empty.
            out.frames = frames;
        } else if (flag == "--render-scale") {
            if (!value(text)) return false;
            if (!parseScale(text, out.renderScale)) {
                error = "--render-scale needs a number above 0 and at most 4, not \"" + text + "\"";
                return false;
            }
        } else {
            error = "unknown flag " + flag;
            return false;
        }
    }
    return true;
}

} // namespace desktop

/*
 * Runs a line-based script against the target: run reads a line, execute splits off the command
 * word, checks the arguments and calls the target. Parsing eats its way through rest, so whatever
 * remains there after the expected words is an argument too many. Answers go to out_ as one line
 * with a leading kind, and the first error ends the script. Blank lines and lines starting with #
 * are skipped.
 */
#include "desktop/TestDriver.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <vector>

namespace desktop {

namespace {
// The carriage return counts as a blank, so scripts with Windows line ends parse the same. The
// newline is missing here because getline has already removed it.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The next word of text, which loses it and the blanks after it.
std::string_view nextWord(std::string_view& text) {
    std::size_t end = 0;
    while (end < text.size() && !isSpace(text[end]))
        ++end;
    std::string_view word = text.substr(0, end);
    text = trim(text.substr(end));
    return word;
}

// The whole text has to be a number: "12x" stops before the end, "+5" and an empty text do not
// parse, and a value too large for the type reports a range error. toInt follows the same rules.
bool toLong(std::string_view text, long& out) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, out);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

bool toInt(std::string_view text, int& out) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, out);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

bool toFloat(std::string_view text, float& out) {
    // strtof needs a terminating zero, which a view does not promise, hence the copy.
    const std::string copy(text);
    char* end = nullptr;
    out = std::strtof(copy.c_str(), &end);
    // The end check refuses trailing characters such as "3px"; the finite check refuses "nan",
    // "inf" and overflowing input such as "1e50".
    return !copy.empty() && *end == '\0' && std::isfinite(out);
}
} // namespace

void TestDriver::record(const char* kind, const std::string& json) {
    // endl flushes, so a program waiting on the other end of a pipe gets the record at once.
    out_ << kind << ' ' << json << std::endl;
}

TestDriver::Result TestDriver::fail(const std::string& message) {
    out_ << "ERROR " << message << std::endl;
    return Result::Error;
}

TestDriver::Result TestDriver::execute(std::string_view line) {
    std::string_view rest = trim(line);
    if (rest.empty() || rest.front() == '#') return Result::Continue;
    const std::string command(nextWord(rest));
    // rest shrinks as words are taken, so error messages quote this untouched copy of the line.
    const std::string whole(trim(line));

    auto noArguments = [&]() { return rest.empty(); };
    // Takes exactly two numbers. A missing one arrives as an empty word, which toFloat refuses,
    // and "10 20 30" fails because 30 is left in rest.
    auto point = [&](float& x, float& y) {
        const std::string_view xs = nextWord(rest);
        const std::string_view ys = nextWord(rest);
        return toFloat(xs, x) && toFloat(ys, y) && rest.empty();
    };

    if (command == "wait") {
        long frames = 0;
        // Zero frames are accepted; negative counts are not.
        if (!toLong(nextWord(rest), frames) || frames < 0 || !rest.empty()) {
            return fail("wait needs a frame count: " + whole);
        }
        target_.runFrames(frames);
    } else if (command == "realtime") {
        const std::string_view mode = nextWord(rest);
        if ((mode != "on" && mode != "off") || !rest.empty())
            return fail("realtime needs on or off: " + whole);
        target_.setRealTime(mode == "on");
    } else if (command == "down" || command == "move" || command == "up" || command == "tap") {
        float x = 0.0f;
        float y = 0.0f;
        if (!point(x, y)) return fail(command + " needs X Y: " + whole);
        using Phase = DriverTarget::TouchPhase;
        // A tap is spread over a frame: the press is handed in, one frame runs, then the release
        // follows at the same point. A script that wants a longer press uses down, wait and up.
        if (command == "tap") {
            target_.touch(Phase::Down, x, y);
            target_.runFrames(1);
            target_.touch(Phase::Up, x, y);
        } else {
            target_.touch(command == "down"   ? Phase::Down
                          : command == "move" ? Phase::Move
                                              : Phase::Up,
                          x, y);
        }
    } else if (command == "back" || command == "background" || command == "foreground" ||
               command == "key-return" || command == "dump" || command == "state" || command == "settings" ||
               command == "quit") {
        if (!noArguments()) return fail(command + " takes no arguments: " + whole);
        if (command == "back") target_.backKey();
        if (command == "background") target_.enterBackground();
        if (command == "foreground") target_.enterForeground();
        if (command == "key-return") target_.keyReturn();
        // Each record is built before its line starts, so log lines printed while building it cannot
        // split it.
        if (command == "dump") record("DUMP", target_.dumpScene());
        if (command == "state") record("STATE", target_.stateJson());
        if (command == "settings") record("SETTINGS", target_.settingsJson());
        if (command == "quit") return Result::Quit;
    } else if (command == "host") {
        const std::string name(nextWord(rest));
        // Stays without a value for a bare "host NAME", so the target can tell a missing argument
        // from 0.
        std::optional<int> argument;
        if (!rest.empty()) {
            int value = 0;
            if (!toInt(nextWord(rest), value) || !rest.empty())
                return fail("host needs NAME [INT]: " + whole);
            argument = value;
        }
        // Reached with an empty name when the line is just "host", since nothing then remains to
        // be parsed as a number.
        if (name.empty()) return fail("host needs NAME [INT]: " + whole);
        std::string error;
        if (!target_.hostCall(name, argument, error)) return fail(error);
    } else if (command == "host-reply" || command == "set" || command == "store") {
        const std::string name(nextWord(rest));
        // The value is the rest of the line, so texts may hold spaces; it may be empty only for a reply.
        const std::string value(rest);
        // "set NAME" without a value is an error, while "host-reply NAME" passes an empty text on.
        if (name.empty() || (value.empty() && command != "host-reply")) {
            return fail(command + " needs NAME VALUE: " + whole);
        }
        std::string error;
        if (command == "host-reply") {
            // A reply has no way to fail here; set and store return false and fill error, which
            // becomes the ERROR line.
            target_.setHostReply(name, value);
        } else if (command == "set" ? !target_.setStateField(name, value, error)
                                    : !target_.storeValue(name, value, error)) {
            return fail(error);
        }
    } else if (command == "type") {
        // Everything after "type " is the text, inner and trailing blanks included.
        const std::string_view raw = line.substr(std::min(line.size(), line.find("type") + 5));
        // Cut from line because rest has lost its outer blanks. "type ab " gives "ab " from index
        // 5; for a bare "type" the start is held to the line's length, 4, and the text is empty.
        std::string text(raw);
        // Drops a line end left over from the script, which would otherwise be typed as part of
        // the text.
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
            text.pop_back();
        target_.typeText(text);
    } else if (command == "mark") {
        if (rest.empty()) return fail("mark needs TEXT: " + whole);
        record("MARK", std::string(rest));
    } else if (command == "screenshot") {
        const std::string file(rest);
        if (file.empty()) return fail("screenshot needs FILE: " + whole);
        std::string error;
        if (!target_.screenshot(file, error)) return fail(error);
    } else {
        return fail("unknown command: " + whole);
    }
    return Result::Continue;
}

// Returns the exit status: 1 at the first failed command, 0 for quit, for the end of the input and
// for a game that has ended.
int TestDriver::run(std::istream& in) {
    std::string line;
    while (std::getline(in, line)) {
        switch (execute(line)) {
        case Result::Continue:
            // Asked after each command that succeeded, so lines behind the one that ended the game
            // are not run and do not count as errors.
            if (target_.hasEnded()) return 0;
            break;
        case Result::Quit:
            return 0;
        case Result::Error:
            return 1;
        }
    }
    return 0;
}

} // namespace desktop

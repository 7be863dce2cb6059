#pragma once

#include "desktop/DriverTarget.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace desktop {

// Runs test-driver scripts: one command per line, blank lines and lines starting with '#' skipped.
// Output lines (DUMP, STATE, SETTINGS, ERROR) go to out. A bad command prints "ERROR ..." and ends the
// script with exit status 1; the app ending (the game quit) ends it with status 0.
class TestDriver {
public:
    enum class Result { Continue, Quit, Error };

    TestDriver(DriverTarget& target, std::ostream& out) : target_(target), out_(out) {}

    Result execute(std::string_view line);
    // Runs lines until the end of the input, a quit or an error; returns the exit status (0 or 1).
    int run(std::istream& in);

private:
    Result fail(const std::string& message);
    void record(const char* kind, const std::string& json);

    DriverTarget& target_;
    std::ostream& out_;
};

} // namespace desktop

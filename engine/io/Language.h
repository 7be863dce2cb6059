#pragma once

#include <string>
#include <string_view>

namespace engine {

// The device language, from the code the desktop program was given with --lang, else from the
// environment (LC_ALL, then LANG, as "zh_CN.UTF-8"). Only the primary language matters.
class Language {
public:
    enum class Kind { Chinese, Japanese, English, Other };

    // "zh", "ja", "en", "fr", ...: the primary code in lower case. Without an override or a usable
    // environment ("", "C", "POSIX") it is "en".
    static std::string currentCode();
    static Kind current();
    static Kind kindOf(std::string_view code);

    // What the command line said; an empty code returns to the environment.
    static void setOverride(std::string code);
};

} // namespace engine

/*
 * Works out the primary language code from a mutex-guarded override or the environment, and maps
 * codes to a small set of kinds. Every source goes through primaryCode(), so full locale names and
 * short codes compare alike.
 */
#include "engine/io/Language.h"

#include <cstdlib>
#include <mutex>

namespace engine {

namespace {
// A function-local static is built on first use, so it is ready even during the start-up of other
// globals.
std::mutex& overrideMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& overrideCode() {
    static std::string code;
    return code;
}

// "zh_CN.UTF-8", "zh-Hans", "ja_JP@x" -> "zh", "zh", "ja".
std::string primaryCode(std::string_view locale) {
    std::string code;
    for (char c : locale) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        // Lowered by hand for A to Z alone, so the result does not depend on the C locale.
        code += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return code;
}
} // namespace

std::string Language::currentCode() {
    std::string code;
    {
        std::lock_guard<std::mutex> lock(overrideMutex());
        code = primaryCode(overrideCode());
    }
    for (const char* variable : {"LC_ALL", "LANG"}) {
        // The first non-empty code wins. With LC_ALL="C" and LANG="ja_JP.UTF-8" the code is "c",
        // LANG is not consulted and the result is "en"; an empty LC_ALL would let LANG give "ja".
        if (!code.empty()) break;
        if (const char* value = std::getenv(variable)) code = primaryCode(value);
    }
    if (code.empty() || code == "c" || code == "posix") return "en";
    return code;
}

Language::Kind Language::current() {
    return kindOf(currentCode());
}

Language::Kind Language::kindOf(std::string_view code) {
    std::string primary = primaryCode(code);
    if (primary == "zh") return Kind::Chinese;
    if (primary == "ja") return Kind::Japanese;
    if (primary == "en") return Kind::English;
    return Kind::Other;
}

void Language::setOverride(std::string code) {
    std::lock_guard<std::mutex> lock(overrideMutex());
    overrideCode() = std::move(code);
}

} // namespace engine

/*
 * Checks how the language is chosen: the override first, then LC_ALL, then LANG, and English when
 * none is given. The locale text is cut to its lower-case language code, which is then mapped to a
 * kind. The override outlasts a row, so each row sets its own and the test clears it at the end.
 */
#include "engine/io/Language.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using engine::Language;

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string, because the pointer from getenv may not survive the setenv below.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Kept as a pointer, so the name must outlive this object, as a literal does.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(LanguageTest, CodeFromTheCommandLineOrTheEnvironment) {
    struct Row {
        const char* flag; // --lang
        const char* lcAll;
        const char* lang;
        const char* code;
        Language::Kind kind;
    };
    // An empty LC_ALL is passed over, so "de_DE@euro" in LANG gives "de", but "C" counts as set:
    // it gives "en" although LANG says "zh_CN.UTF-8".
    const Row rows[] = {
        {"zh", nullptr, "fr_FR.UTF-8", "zh", Language::Kind::Chinese},
        {"JA", nullptr, nullptr, "ja", Language::Kind::Japanese},
        {"fr", "zh_CN.UTF-8", nullptr, "fr", Language::Kind::Other},
        {"", nullptr, "zh_CN.UTF-8", "zh", Language::Kind::Chinese},
        {"", nullptr, "zh-Hant", "zh", Language::Kind::Chinese},
        {"", "ja_JP.UTF-8", "en_US.UTF-8", "ja", Language::Kind::Japanese},
        {"", "", "de_DE@euro", "de", Language::Kind::Other},
        {"", nullptr, "en_GB", "en", Language::Kind::English},
        {"", "C", "zh_CN.UTF-8", "en", Language::Kind::English},
        {"", nullptr, "POSIX", "en", Language::Kind::English},
        {"", nullptr, nullptr, "en", Language::Kind::English},
    };
    for (const Row& row : rows) {
        ScopedEnv lcAll("LC_ALL", row.lcAll);
        ScopedEnv lang("LANG", row.lang);
        Language::setOverride(row.flag);
        EXPECT_EQ(Language::currentCode(), row.code) << row.flag << "/" << (row.lang ? row.lang : "-");
        EXPECT_EQ(Language::current(), row.kind) << row.code;
    }
    Language::setOverride("");
}

} // namespace

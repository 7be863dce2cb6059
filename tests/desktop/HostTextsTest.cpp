/*
 * Guards the table of texts in two ways. One test sweeps all keys and languages for missing
 * entries, entries left in English and lost placeholders; the other compares a few finished
 * strings letter by letter. The sweep reads raw templates and names the language itself, while the
 * second test mostly lets the engine's language override choose.
 */
#include "desktop/HostTexts.h"

#include "engine/io/Language.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>

namespace {

using desktop::HostTexts;
using Key = HostTexts::Key;
using Language = HostTexts::Language;

// Collects the distinct numbered markers of a template: "{0} of {1}, {0}" gives {0} and {1}. As a
// set it ignores order and repetition, so a translation may move a marker but not drop one or add
// a new one.
std::set<std::string> places(const std::string& text) {
    std::set<std::string> out;
    static const std::regex place("\\{[0-9]+\\}");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), place); it != std::sregex_iterator(); ++it)
        out.insert(it->str());
    return out;
}

TEST(HostTextsTest, EveryKeyHasATextInEveryLanguageWithTheSamePlaces) {
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
        const auto key = static_cast<Key>(k);
        const std::string english = HostTexts::raw(key, Language::English);
        EXPECT_FALSE(english.empty()) << "key " << k << " has no English text (or the table is out of order)";
        for (Language language : {Language::Chinese, Language::Japanese}) {
            const std::string text = HostTexts::raw(key, language);
            EXPECT_FALSE(text.empty()) << "key " << k << " lacks language " << static_cast<int>(language);
            EXPECT_NE(text, english) << "key " << k << " is English in " << static_cast<int>(language);
            EXPECT_EQ(places(text), places(english)) << "key " << k << " in " << static_cast<int>(language);
        }
    }
}

TEST(HostTextsTest, TheGamesLanguageChoosesTheTexts) {
    struct Row {
        const char* device;
        const char* coins;
    };
    for (const Row& row : {Row{"zh", "你的金币：7"}, Row{"ja", "所持コイン：7"}, Row{"en", "Your coins: 7"},
                           Row{"fr", "Your coins: 7"}}) {
        engine::Language::setOverride(row.device);
        EXPECT_EQ(HostTexts::get(Key::RaceCoins, {"7"}), row.coins) << row.device;
    }
    engine::Language::setOverride("");
    EXPECT_EQ(HostTexts::get(Key::RaceButton, Language::English, {"2", "10"}), "Race 2 - fee 10 coins");
}

} // namespace

/*
 * Checks the ranking page's texts in two ways: the table is complete in every language, and the
 * language is chosen rightly from a request's parameter and Accept-Language header. Both tests are
 * loops that name the failing key or row in their message.
 */
#include "RankPageTexts.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using server::RankPageTexts;
using Key = RankPageTexts::Key;
using Language = RankPageTexts::Language;

TEST(RankPageTextsTest, EveryKeyHasATextInEveryLanguage) {
    // Count is the bound, so a key added before it is tested without a change here.
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
        const auto key = static_cast<Key>(k);
        const std::string english = RankPageTexts::text(key, Language::English);
        EXPECT_FALSE(english.empty()) << "key " << k << " has no English text (or the table is out of order)";
        for (Language language : {Language::Chinese, Language::Japanese}) {
            const std::string text = RankPageTexts::text(key, language);
            EXPECT_FALSE(text.empty()) << "key " << k << " lacks " << RankPageTexts::code(language);
            // A translation equal to the English text fails too, which catches a copied entry.
            EXPECT_NE(text, english) << "key " << k << " is English in " << RankPageTexts::code(language);
        }
    }
}

TEST(RankPageTextsTest, TheParameterWinsThenTheMostWantedOfTheBrowsersLanguages) {
    struct Row {
        const char* parameter;
        const char* acceptLanguage;
        Language expected;
    };
    // In "en;q=0.3, zh-TW;q=0.7" Chinese wins by 0.7 to 0.3, although it comes second and names a
    // region. A parameter of blanks counts as none.
    const Row rows[] = {
        {"ja", "zh", Language::Japanese},
        {"ZH-cn", "", Language::Chinese},
        {"de", "ja", Language::English}, // a named language the page lacks is English, as in the game
        {"", "ja-JP,ja;q=0.9,en;q=0.8", Language::Japanese},
        {"", "en;q=0.3, zh-TW;q=0.7", Language::Chinese},
        {"", "fr, de;q=0.9", Language::English},
        {"", "ja;q=0, en;q=0.1", Language::English}, // q=0: not wanted at all
        {"", "ja;q=2, zh;q=0.5", Language::Chinese}, // a weight out of range counts as unwanted
        {"", "*", Language::English},
        {"", "", Language::English},
        {"  ", "ja", Language::Japanese},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(RankPageTexts::choose(row.parameter, row.acceptLanguage), row.expected)
            << "'" << row.parameter << "' '" << row.acceptLanguage << "'";
    }
}

} // namespace

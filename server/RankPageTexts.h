#pragma once

#include <string>
#include <string_view>

namespace server {

// The ranking page's texts in the player's language: Chinese, Japanese, or English for any other.
class RankPageTexts {
public:
    enum class Language { English, Chinese, Japanese, Count };
    enum class Key {
        Title,
        BestScores,
        AllPlayers,
        Score,
        Duel,
        HighestLevels,
        Level,
        WorldRace,
        RaceOne,
        RaceTwo,
        Wins,
        Name,
        NoEntries,
        Count
    };

    // "" for a key the table lacks.
    static const char* text(Key key, Language language);
    // "en", "zh" or "ja" (the page's lang attribute).
    static const char* code(Language language);
    // From the page's ?lang= when it names a language ("ja", "zh-CN"; any other code is English), else from
    // the browser's Accept-Language ("ja,en;q=0.8": the most wanted of the three languages; English when it
    // names none).
    static Language choose(std::string_view langParameter, std::string_view acceptLanguage);
};

} // namespace server

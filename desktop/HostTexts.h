#pragma once

#include <initializer_list>
#include <string>

namespace desktop {

// Every text the desktop host shows (its pages and toasts) in the game's language: Chinese, Japanese, or
// English for any other device language, as the game's own texts. A text may hold the places {1}, {2}, ...
// that the values given fill in order.
class HostTexts {
public:
    enum class Key {
        RaceTitle,
        RaceCoins, // {1} coins
        RaceHint,
        RaceButton, // {1} race type, {2} fee
        Cancel,
        MessagesTitle,
        Loading,
        ServerDown,
        NoMessages,
        MessageLine, // {1} course, {2} score
        Avenged,
        Revenge,
        RevengeTaken, // {1} the avenger's name
        ReportLine,   // {1} course, {2} the player's score
        TheyWon,
        TheyLost,
        TheyDrew,
        Newer,
        Older,
        Close,
        Shared, // {1} the picture's path
        RateTitle,
        RateThanks,
        RateWhere,
        AboutTitle,
        AboutGame,
        AboutCredits,
        AboutAddress,
        Count
    };
    enum class Language { English, Chinese, Japanese, Count };

    static std::string get(Key key, std::initializer_list<std::string> values = {});
    static std::string get(Key key, Language language, std::initializer_list<std::string> values = {});
    // The text as written in the table, places unfilled; "" only for a key the table lacks.
    static std::string raw(Key key, Language language);
    // The game's language now.
    static Language current();
};

} // namespace desktop

/*
 * Holds the ranking page's wording in three languages and picks the language for a request. choose
 * obeys an explicit lang value first and otherwise scans the browser's Accept-Language list, where
 * languageOf maps a tag to a language and weightOf reads how much it is wanted. The result then
 * selects a column of the table in text and a tag in code. The table is constant and nothing is
 * kept between calls, so the functions need no locking.
 */
#include "RankPageTexts.h"

#include <array>
#include <cctype>
#include <charconv>

namespace server {

namespace {

using K = RankPageTexts::Key;
using Language = RankPageTexts::Language;

struct Row {
    K key;
    // Indexed by the Language value, so the columns must follow that enum's order. A row given
    // fewer texts holds null in the rest.
    const char* texts[static_cast<int>(Language::Count)]; // en, zh, ja
};

// Rows stand in the order of Key because text() uses the key's number as the index.
constexpr std::array<Row, static_cast<std::size_t>(K::Count)> kTable{{
    {K::Title, {"Sky Larken rankings", "Sky Larken排行榜", "Sky Larkenランキング"}},
    {K::BestScores, {"Best scores", "最高分", "ベストスコア"}},
    {K::AllPlayers, {"All players", "全部玩家", "全プレイヤー"}},
    {K::Score, {"Score", "得分", "スコア"}},
    {K::Duel, {"Versus duel", "对战", "対戦"}},
    {K::HighestLevels, {"Highest levels", "最高等级", "最高レベル"}},
    {K::Level, {"Level", "等级", "レベル"}},
    {K::WorldRace, {"World race", "世界竞速", "ワールドレース"}},
    {K::RaceOne, {"Race 1", "比赛1", "レース1"}},
    {K::RaceTwo, {"Race 2", "比赛2", "レース2"}},
    {K::Wins, {"Wins", "胜场", "勝利数"}},
    {K::Name, {"Name", "名字", "名前"}},
    {K::NoEntries, {"No entries yet", "暂无记录", "まだ記録がありません"}},
}};

// Lower-cases the part before the first "-" or "_": "zh-CN", "ZH_tw" and "zh" all give "zh".
std::string primaryOf(std::string_view tag) {
    std::string out;
    for (char c : tag) {
        if (c == '-' || c == '_') break;
        // tolower is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes.
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Count when the code names none of the three.
Language languageOf(std::string_view tag) {
    const std::string primary = primaryOf(tag);
    if (primary == "zh") return Language::Chinese;
    if (primary == "ja") return Language::Japanese;
    if (primary == "en") return Language::English;
    return Language::Count;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The weight of one Accept-Language entry's parameters ("q=0.8"; 1 without one; 0 for a bad one).
double weightOf(std::string_view parameters) {
    double weight = 1.0;
    while (!parameters.empty()) {
        const std::size_t semicolon = parameters.find(';');
        const std::string_view parameter = trimmed(parameters.substr(0, semicolon));
        parameters =
            semicolon == std::string_view::npos ? std::string_view() : parameters.substr(semicolon + 1);
        // Other parameters are skipped and leave the weight as it was.
        if (parameter.size() < 2 || (parameter[0] != 'q' && parameter[0] != 'Q') || parameter[1] != '=')
            continue;
        const std::string_view value = parameter.substr(2);
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), weight);
        // The number must fill the whole value: "0.8x" stops early and counts as 0, which choose
        // never picks.
        if (error != std::errc() || end != value.data() + value.size() || weight < 0.0 || weight > 1.0)
            return 0.0;
    }
    return weight;
}

} // namespace

const char* RankPageTexts::text(Key key, Language language) {
    const auto index = static_cast<std::size_t>(key);
    // Both Count values would index past an array, so they are refused here; the size test must
    // come before the row is read.
    if (index >= kTable.size() || kTable[index].key != key || language == Language::Count) return "";
    const char* text = kTable[index].texts[static_cast<int>(language)];
    return text ? text : "";
}

const char* RankPageTexts::code(Language language) {
    switch (language) {
    case Language::Chinese:
        return "zh";
    case Language::Japanese:
        return "ja";
    default:
        return "en";
    }
}

RankPageTexts::Language RankPageTexts::choose(std::string_view langParameter,
                                              std::string_view acceptLanguage) {
    // A blank lang counts as left out. Any other decides alone: "fr" gives English even when the
    // browser asks for Japanese.
    if (!trimmed(langParameter).empty()) {
        const Language named = languageOf(trimmed(langParameter));
        return named == Language::Count ? Language::English : named;
    }
    Language best = Language::English;
    double bestWeight = 0.0;
    while (!acceptLanguage.empty()) {
        const std::size_t comma = acceptLanguage.find(',');
        const std::string_view entry = acceptLanguage.substr(0, comma);
        acceptLanguage =
            comma == std::string_view::npos ? std::string_view() : acceptLanguage.substr(comma + 1);
        const std::size_t semicolon = entry.find(';');
        const Language language = languageOf(trimmed(entry.substr(0, semicolon)));
        const double weight =
            semicolon == std::string_view::npos ? 1.0 : weightOf(entry.substr(semicolon + 1));
        // Strictly greater, so the earlier entry wins a tie and a weight of 0 is never chosen. For
        // "fr,ja;q=0.8,en;q=0.9", fr is passed over, ja leads with 0.8, then en replaces it with
        // 0.9.
        if (language != Language::Count && weight > bestWeight) {
            best = language;
            bestWeight = weight;
        }
    }
    return best;
}

} // namespace server

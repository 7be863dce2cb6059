/*
 * Builds the ranking page as one HTML string with its style sheet inside. render lays out the
 * three sections and lets table append each list to the same string, with the labels taken from
 * RankPageTexts in the chosen language. Player names are the free text on the page and go through
 * escape before they are added.
 */
#include "RankPage.h"

namespace server {

namespace {

using Key = RankPageTexts::Key;

// Appends to html instead of returning a piece. The rank is the position in the list, counted from
// 1, so the list must come in ranking order. An empty list gets a short paragraph in place of a
// table with nothing but a heading row.
void table(std::string& html, RankPageTexts::Language language, Key title, Key valueTitle,
           const std::vector<RankEntry>& list) {
    auto text = [language](Key key) { return std::string(RankPageTexts::text(key, language)); };
    html += "<h3>" + text(title) + "</h3>\n";
    if (list.empty()) {
        html += "<p class=\"empty\">" + text(Key::NoEntries) + "</p>\n";
        return;
    }
    html += "<table><tr><th>#</th><th>" + text(Key::Name) + "</th><th>" + text(valueTitle) + "</th></tr>\n";
    int rank = 0;
    for (const auto& entry : list) {
        html += "<tr><td>" + std::to_string(++rank) + "</td><td>" + RankPage::escape(entry.name) +
                "</td><td>" + std::to_string(entry.value) + "</td></tr>\n";
    }
    html += "</table>\n";
}

} // namespace

// Makes one pass over the input, so the ampersand of an entity just written is not escaped again:
// A&B becomes A&amp;B. Both kinds of quote are covered, so the result also fits inside a quoted
// attribute. Other bytes, those of longer UTF-8 characters included, are copied unchanged.
std::string RankPage::escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string RankPage::render(const Rankings& rankings, RankPageTexts::Language language) {
    auto text = [language](Key key) { return std::string(RankPageTexts::text(key, language)); };
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"" + std::string(RankPageTexts::code(language)) +
        "\"><head><meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>" +
        text(Key::Title) +
        "</title>\n<style>\n"
        "body{margin:0;font-family:sans-serif;background:linear-gradient(#5cc6f2,#bdebff);color:#24405a}\n"
        "h1{margin:0;padding:16px;text-align:center;color:#fff;background:#f5a623;text-shadow:0 2px "
        "#c47d0e}\n"
        "section{margin:16px auto;max-width:640px;padding:8px 16px;background:#fff;border-radius:16px;"
        "box-shadow:0 4px #7fb8d6}\n"
        "h2{color:#f5a623}h3{color:#3a8fc4}table{width:100%;border-collapse:collapse}\n"
        "th{background:#3a8fc4;color:#fff}td,th{padding:6px;text-align:left}\n"
        "tr:nth-child(odd) td{background:#eaf7ff}.empty{color:#7c93a6}\n"
        "</style></head><body>\n<h1>" +
        text(Key::Title) + "</h1>\n";
    // From here on, the literal that opens a section also closes the one before it, so a section
    // that is added or moved has to keep that chain.
    html += "<section id=\"normal\"><h2>" + text(Key::BestScores) + "</h2>\n";
    table(html, language, Key::AllPlayers, Key::Score, rankings.normal);
    html += "</section>\n<section id=\"duel\"><h2>" + text(Key::Duel) + "</h2>\n";
    table(html, language, Key::HighestLevels, Key::Level, rankings.duel);
    html += "</section>\n<section id=\"race\"><h2>" + text(Key::WorldRace) + "</h2>\n";
    // race[0] is region 1 and race[1] is region 2; both tables share one section.
    table(html, language, Key::RaceOne, Key::Wins, rankings.race[0]);
    table(html, language, Key::RaceTwo, Key::Wins, rankings.race[1]);
    html += "</section>\n</body></html>\n";
    return html;
}

} // namespace server

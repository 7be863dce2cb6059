/*
 * Finds where text may break with libunibreak and packs it greedily into lines. wrap first asks
 * opportunities for the permitted positions, then extends each line a character at a time,
 * remembering the last permitted break, until the measured width is too large. Work buffers are
 * kept per thread between calls, so measure and add must not call back into wrap.
 */
#include "engine/scene/LineBreaker.h"

#include "engine/io/Language.h"
#include "engine/scene/StrictLineBreaking.h"

#include <algorithm>
#include <linebreak.h>

namespace engine {

namespace {

// The library's language tailorings are named by primary code ("zh" turns quotation marks into brackets).
const char* libraryLanguage() {
    // Static so that the returned pointer outlives the call; the next call overwrites it.
    static std::string code;
    code = StrictLineBreaking::language(Language::currentCode());
    return code.c_str();
}

std::u32string_view trimSpaces(std::u32string_view s) {
    while (!s.empty() && s.front() == U' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == U' ')
        s.remove_suffix(1);
    return s;
}

} // namespace

void LineBreaker::opportunities(std::u32string_view text, std::vector<bool>& breaks) {
    breaks.assign(text.size(), false);
    if (text.size() < 2) return;
    thread_local std::vector<utf32_t> characters;
    thread_local std::vector<char> after;
    characters.resize(text.size());
    after.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        characters[i] = static_cast<utf32_t>(StrictLineBreaking::standIn(c));
    }
    set_linebreaks_utf32(characters.data(), characters.size(), libraryLanguage(), after.data());
    // The library marks breaks after a character, while breaks holds them before one: in "ab cd"
    // the mark on the space, index 2, sets breaks[3].
    for (std::size_t i = 1; i < text.size(); ++i)
        breaks[i] = after[i - 1] == LINEBREAK_ALLOWBREAK || after[i - 1] == LINEBREAK_MUSTBREAK;
}

void LineBreaker::wrap(std::u32string_view text, float width, bool atSpacesOnly, const Measure& measure,
                       const AddLine& add) {
    thread_local std::vector<bool> breaks;
    opportunities(text, breaks);
    const std::size_t n = text.size();
    auto skipSpaces = [&](std::size_t i) {
        while (i < n && text[i] == U' ')
            ++i;
        return i;
    };
    std::size_t start = skipSpaces(0);
    if (start == n) {
        add({});
        return;
    }
    while (start < n) {
        std::size_t lastBreak = 0;
        std::size_t end = start + 1;
        // end - 1 is the character being tried; spaces may hang past the edge.
        for (; end <= n; ++end) {
            const char32_t tried = text[end - 1];
            // The first character of a line is never measured, so each line takes at least one and
            // the loop advances even at width 0.
            if (end - 1 > start && tried != U' ' && measure(text.substr(start, end - start)) > width) break;
            if (end < n && breaks[end] && (!atSpacesOnly || text[end - 1] == U' ')) lastBreak = end;
        }
        if (end > n) {
            add(trimSpaces(text.substr(start)));
            return;
        }
        // With room for four equal characters, "ab cd" fails at "d" and is cut at 3, giving "ab"
        // and "cd"; "abcdef" has no break and is cut at 4.
        const std::size_t cut = lastBreak > start ? lastBreak : end - 1;
        add(trimSpaces(text.substr(start, cut - start)));
        start = skipSpaces(cut);
    }
}

} // namespace engine

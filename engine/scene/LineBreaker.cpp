#include "engine/scene/LineBreaker.h"

#include "engine/io/Language.h"

#include <algorithm>
#include <linebreak.h>
#include <linebreakdef.h>
#include <mutex>

namespace engine {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// The library's own property data, read once: the conditional Japanese starters (small kana, the prolonged
// sound mark), which this libunibreak resolves as ideographs (loose breaking), and a non-starter to stand
// in for them, which gives the strict resolution.
struct StrictTailoring {
    std::vector<Range> conditionalStarters;
    char32_t nonStarter = 0;

    StrictTailoring() {
        init_linebreak();
        for (const LineBreakProperties* p = lb_prop_default; p->prop != LBP_Undefined; ++p) {
            if (p->prop == LBP_CJ) conditionalStarters.push_back({p->start, p->end});
            if (p->prop == LBP_NS && nonStarter == 0) nonStarter = p->start;
        }
    }
    bool isConditionalStarter(char32_t c) const {
        auto it = std::upper_bound(conditionalStarters.begin(), conditionalStarters.end(), c,
                                   [](char32_t value, const Range& range) { return value < range.first; });
        return it != conditionalStarters.begin() && c <= std::prev(it)->last;
    }
};

const StrictTailoring& tailoring() {
    static const StrictTailoring instance;
    return instance;
}

// The library's language tailorings are named by primary code ("zh" turns quotation marks into brackets).
const char* libraryLanguage() {
    static std::string code;
    code = Language::currentCode();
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
    const StrictTailoring& strict = tailoring();
    thread_local std::vector<utf32_t> characters;
    thread_local std::vector<char> after;
    characters.resize(text.size());
    after.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        characters[i] = static_cast<utf32_t>(strict.isConditionalStarter(c) ? strict.nonStarter : c);
    }
    set_linebreaks_utf32(characters.data(), characters.size(), libraryLanguage(), after.data());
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
            if (end - 1 > start && tried != U' ' && measure(text.substr(start, end - start)) > width) break;
            if (end < n && breaks[end] && (!atSpacesOnly || text[end - 1] == U' ')) lastBreak = end;
        }
        if (end > n) {
            add(trimSpaces(text.substr(start)));
            return;
        }
        const std::size_t cut = lastBreak > start ? lastBreak : end - 1;
        add(trimSpaces(text.substr(start, cut - start)));
        start = skipSpaces(cut);
    }
}

} // namespace engine

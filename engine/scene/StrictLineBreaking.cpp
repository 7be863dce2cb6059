#include "engine/scene/StrictLineBreaking.h"

#include <algorithm>
#include <linebreak.h>
#include <linebreakdef.h>
#include <vector>

namespace engine {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// The library's own property data, read once: the conditional Japanese starters (small kana, the prolonged
// sound mark), which this libunibreak resolves as ideographs (loose breaking), and a non-starter to stand
// in for them, which gives the strict resolution.
struct Tailoring {
    std::vector<Range> conditionalStarters;
    char32_t nonStarter = 0;

    Tailoring() {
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

const Tailoring& tailoring() {
    static const Tailoring instance;
    return instance;
}

} // namespace

std::string StrictLineBreaking::language(const std::string& code) {
    return code;
}

char32_t StrictLineBreaking::standIn(char32_t c) {
    const Tailoring& strict = tailoring();
    return strict.isConditionalStarter(c) ? strict.nonStarter : c;
}

} // namespace engine

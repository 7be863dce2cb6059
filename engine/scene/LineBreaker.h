#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace engine {

// Where a text may break into lines: the Unicode line-breaking algorithm (UAX #14) of libunibreak, with the
// strict rules of Chinese and Japanese typesetting (a small kana or the prolonged sound mark never starts a
// line, as closing brackets and full stops never do, and an opening bracket never ends one). Words of
// scripts that use spaces stay whole. The language is the device's (engine::Language). Labels wrap
// through this class only; main thread or any one thread at a time.
class LineBreaker {
public:
    using Measure = std::function<float(std::u32string_view line)>;
    using AddLine = std::function<void(std::u32string_view line)>;

    // breaks gets one entry per character: true where a line may end before it (never before the first).
    // A line that ends only at a mandatory break ("\n") is the caller's to split first.
    static void opportunities(std::u32string_view text, std::vector<bool>& breaks);

    // Greedy wrapping of one line (no "\n") to width, measured by measure: each line ends at the last
    // opportunity that keeps it within width (atSpacesOnly: only those after a space); a run with none that
    // is longer than the line is cut where it reaches the edge. Spaces at a break are dropped. An empty
    // text gives one empty line.
    static void wrap(std::u32string_view text, float width, bool atSpacesOnly, const Measure& measure,
                     const AddLine& add);
};

} // namespace engine

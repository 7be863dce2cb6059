#pragma once

#include "GameStore.h"
#include "RankPageTexts.h"

#include <string>

namespace server {

// The ranking lists as one HTML page with no script: best normal scores, best duel levels and world-race
// wins per region, in sections "normal", "duel" and "race" (so "/rank#duel" opens at the duel list), in
// one language.
class RankPage {
public:
    static std::string render(const Rankings& rankings,
                              RankPageTexts::Language language = RankPageTexts::Language::English);
    // text with &, <, >, " and ' written as entities.
    static std::string escape(const std::string& text);
};

} // namespace server

#pragma once

#include "engine/scene/Scene.h"

namespace languages {

// One screen of the game's localised texts and title picture: a row for the device language (as the
// desktop's --lang sets it) and one row for each of Chinese, Japanese and English, built through the
// game's own lookups. The device language is left as it was found.
class LanguageScene : public engine::Scene {
public:
    static LanguageScene* create();
    bool init() override;

private:
    LanguageScene() = default;
    void addRow(const char* code, float y);
};

} // namespace languages

#pragma once

#include "engine/scene/Scene.h"

namespace progressscreens {

// The progress screens in turn, each on a plain play-field colour: the task screen for the first second,
// then a round end that completes the task with the banners on (completion banner at 1 s, new-task banner
// at 3 s), and from 5 s the rating prompt over a stand-in result screen.
class ProgressScreensScene : public engine::Scene {
public:
    static constexpr float kCompletionAt = 1.0f;
    static constexpr float kPromptAt = 5.0f;

    static ProgressScreensScene* create();
    bool init() override;

private:
    ProgressScreensScene() = default;
    void showBanners(float dt);
    void showPrompt(float dt);
};

} // namespace progressscreens

#pragma once

#include "engine/base/Point.h"
#include "game/play/Fire.h"

#include <optional>
#include <string>
#include <string_view>

namespace game {
class Wall;
}

namespace desktop {

// A player for --autoplay: it looks at the screen as a person would (where the buttons are, where the
// hero is and how it moves, where the next opening is and how it moves) and acts only by taps. It never
// reads the random source or changes a rule.
//
// In the menu it taps the button of its mode (play, versus, world race, messages); on the host's pages it
// chooses the first race type or the newest revenge candidate (and closes an empty message page after a
// look); in the tutorial it taps the start button once it is enabled; on the versus intro it taps start
// once the intro has slid in; in a round it taps when the hero, which holds still while it crosses, will
// be best centred in the next opening as that opening moves on; on the result screen it taps replay, once
// it has put off a rating prompt over it with "later".
// Main thread only; call decide() once per frame before the frame runs.
class AutoPlayer {
public:
    enum class Mode { Normal, Duel, Race, Revenge };

    // "normal", "duel", "race", "revenge"; false for anything else.
    static bool parseMode(std::string_view name, Mode& mode);
    void setMode(Mode mode) { mode_ = mode; }

    // Where to tap this frame, if anywhere.
    std::optional<engine::Point> decide();

    // Frames from a touch to the wall test (0.10 s to 0.18 s after it).
    static constexpr int kFramesToTest = 6;
    static constexpr int kTestFrames = 5;

    // After each frame of a recorded session: the name of the picture to take now ("menu", "tutorial",
    // "page" (a host page), "intro" (the versus intro), "round", "death", "result") or empty; finished once
    // the result screen has been up for a while.
    // The score of the round is in score() from then on.
    std::string shotAfterFrame(bool& finished);
    // Frames the result screen is up before its picture: its entrance and the first experience ticks.
    static constexpr int kResultShotFrames = 100;
    int score() const { return score_; }

private:
    // The free band [low, high] of the wall at its column, in world coordinates; false when none. The
    // column's scan is kept: a wall standing where it stood in the last frame is not scanned again.
    bool openingOf(const game::Wall* wall, float& low, float& high);
    std::optional<engine::Point> playRound();
    std::optional<engine::Point> onHostPage();

    // The last scan: its column, the screen's height and the wall's halves, and what it found.
    struct Scan {
        float x = 0.0f;
        float height = -1.0f;
        game::Fire::HitShape top, bottom;
        float low = 0.0f, high = 0.0f;
    };
    Scan scan_;
    const game::Wall* lastWall_ = nullptr;
    float lastLow_ = 0.0f;
    float lastHigh_ = 0.0f;
    int cooldown_ = 0;
    int menuFrames_ = 0;
    int resultFrames_ = 0;
    int stateFrames_ = 0;
    int screen_ = -1;
    int pageFrames_ = 0;
    int shotsTaken_ = 0;
    int score_ = -1;
    bool sawTutorial_ = false;
    Mode mode_ = Mode::Normal;
};

} // namespace desktop

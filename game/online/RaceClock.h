#pragma once

#include <string>

namespace engine {
class LabelBMFont;
}

namespace game {

// The world race's clock on the game scene's timer label: 30 seconds shown as "00:30", one tick a second;
// from 5 seconds on the label is red and pulses (each tick restarts the pulse); at 0 the race is over.
// Main thread only.
class RaceClock {
public:
    static constexpr int kSeconds = 30;
    static constexpr int kRedFrom = 5;
    static constexpr float kTick = 1.0f;
    // The label rests at kRestScale and pulses up to kPulseScale.
    static constexpr float kRestScale = 0.6f;
    static constexpr float kPulseScale = 1.0f;

    // "00:%02d".
    static std::string text(int seconds);
    // Sets seconds to 30 and shows it.
    static void start(engine::LabelBMFont* label, int& seconds);
    // One second less; false when the time is up (the label's actions stopped).
    static bool tick(engine::LabelBMFont* label, int& seconds);
};

} // namespace game

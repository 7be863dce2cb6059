#pragma once

#include <functional>

namespace engine {
class LabelBMFont;
class Node;
} // namespace engine

namespace game {

class RaceProgress;

// The world race's part of a round on the game scene: the clock label beside the score panel, its second
// ticks (RaceClock), the live exchange and race panel (RaceProgress) from the clock's start to the next
// round, the end at 0 (the hero dies where he is and the round ends kOverDelay later) and the back key's
// forfeit. The scene holds one and schedules on its own node through it. Main thread only.
class RaceRound {
public:
    static constexpr float kOverDelay = 1.0f;

    // What the scene does when the time is up: first its round loop stops, kOverDelay later the round ends.
    struct Ending {
        std::function<void()> stopLoop;
        std::function<void()> endRound;
    };

    // The clock's label on scene (hidden, z 3), beside scorePanel and inside the window at its pulse's top.
    void addClock(engine::Node* scene, const engine::Node* scorePanel, Ending ending);
    engine::LabelBMFont* getClock() const { return pClock; }
    // The clock from 30 s, one tick a second, and a fresh race panel across the score panel from it.
    void start();
    // The clock stops where it is.
    void stop();
    // The hero died with time left: the race was not lost on time, and its clock stops.
    void heroDied();
    // The player's race is over; its score is final.
    void finish();
    void setScore(int count);
    // The race panel leaves the scene (a new round or the main menu).
    void removeProgress();
    // The back key in a race: the clock stops and a lost race is reported, with nobody waiting for it.
    void forfeit();
    // A replay's clock at rest: black, opaque, its resting size.
    void restClock();
    // The clock hidden, black and opaque, as the scene's panels are shown or hidden.
    void hideClock();

private:
    void tick(float dt);
    RaceProgress* progress() const;

    engine::Node* pScene = nullptr;        // holds this round
    engine::LabelBMFont* pClock = nullptr; // child of pScene
    Ending ending;
    int iSeconds = 0;
};

} // namespace game

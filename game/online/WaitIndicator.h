#pragma once

namespace engine {
class Node;
}

namespace game {

// The waiting indicator of the online modes, three children of the game scene above everything (z 1000):
// a backdrop (tag 599), a circle turning 180 degrees every 0.6 s (tag 600) and the localised "loading"
// under it (tag 601). Main thread only.
class WaitIndicator {
public:
    static constexpr int kBackTag = 599;
    static constexpr int kCircleTag = 600;
    static constexpr int kTextTag = 601;
    static constexpr int kZ = 1000;
    static constexpr float kTurnTime = 0.6f;

    // Replaces an indicator already on parent.
    static void show(engine::Node* parent);
    static void remove(engine::Node* parent);
    static bool isShown(const engine::Node* parent);
};

} // namespace game

#pragma once

#include "engine/scene/Layer.h"

namespace engine {
struct HttpResponse;
class LabelBMFont;
class Node;
} // namespace engine

namespace game {

// The world race's radar, laid over the main menu (tag 1022) or the result screen (tag 1006) at z 200: the
// theme's field dimmed behind the race type's radar animation, a "matching" line, the seconds left, and a
// back button. Its seconds run down on the clock, whether or not the server answers; each second it asks
// the game server for an opponent, or, while a poll is still out, as soon as that one's reply came, so at
// most 60 times; the poll made at 0 seconds is marked as the last and its reply always names the
// opponent. A match posts
// "tag_vs_initsuccess" and sets bVSMatched; a failed poll shows the matchmaking warning (child 2999) and
// polling stops. A reply that arrives after the radar was closed starts nothing.
//
// Modal: its backdrop swallows every touch; the back button (-129) is served first. Main thread only.
class ShowLeiDaLayer : public engine::Layer {
public:
    static constexpr int kZ = 200;
    static constexpr int kBackdropTag = 20201;
    static constexpr int kRadarTag = 20200;
    static constexpr int kBackTag = 10000;
    static constexpr int kMenuTag = 10001;
    static constexpr int kSecondsTag = 20202;
    static constexpr int kWarningTag = 2999;
    static constexpr int kWarningZ = 210;
    static constexpr int kPolls = 60;
    static constexpr float kPollDelay = 1.0f;

    static ShowLeiDaLayer* create();
    bool init() override;
    void initSprite();
    // Host event 2000, the picture, 60 seconds, the clock's first second and poll one second later.
    void goRameGame();
    // The picture, once per layer.
    void showLeiDa();
    void initMenu();
    void doMenu(engine::Node* item);
    // The clock's second: one second less, then a poll, or one due when the poll that is out returns.
    void countDown(float dt);
    // One poll: the first of this radar is marked so, and the one at 0 seconds as the last.
    void raceTimeUpdate();
    void onRaceRequestCompleted(const engine::HttpResponse& response);
    // Host event 2001.
    void onExit() override;

    int remainingSeconds() const { return iRemaining; }

protected:
    ShowLeiDaLayer() = default;

private:
    int iRemaining = kPolls;
    bool bPolling = false; // a poll is out
    bool bPollDue = false; // a second passed while it was out
    bool bPolled = false;  // the first poll went
    bool bLastSent = false;
    engine::LabelBMFont* pSecondsLabel = nullptr;
};

} // namespace game

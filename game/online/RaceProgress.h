#pragma once

#include "engine/scene/Node.h"
#include "game/online/ReplyTicket.h"

namespace engine {
struct HttpResponse;
class LabelBMFont;
class LabelTTF;
} // namespace engine

namespace game {

// The live side of a world race and the race panel's opponent: the partner's name over its score.
//
// From the race clock's start the player's score goes to the server (endpoint "progress") whenever it
// changes, at most twice a second with one exchange at a time, and at least once a second while it stands
// (so the partner can tell a player who stopped from one who left); each answer brings the partner's latest
// score to the panel. Once this player's race is over its score goes once more, marked done, and again
// until the partner's score is final too, or kFinalWait after the race's end (the later of this player's
// end and the race clock's), when the partner counts as stopped at its last score. Then the partner's final
// score is the app state's iEnemyScore and "tag_vs_final" is posted.
//
// Against a computer opponent the exchanges go the same way, but its shown score grows over the race to the
// figure matchmaking gave, which stays the opponent's score, and the result waits only for the server to take
// this player's final report. The panel shows once an exchange succeeded: only then is the server known to
// have the live race. A server that refuses the exchange (any 4xx, as one without the endpoint answers)
// leaves the race as the protocol has it: no panel, the opponent's score stays the one matchmaking gave, and
// "tag_vs_final" lets a waiting result report go. Failures that may pass (no network, 5xx) are retried at the
// same pace.
//
// A child of the game scene (tag kTag) from the race's start until the next round or the main menu. Main
// thread only; a reply that comes after stop() changes nothing.
class RaceProgress : public engine::Node {
public:
    static constexpr int kTag = 540;
    static constexpr int kZ = 3;
    static constexpr float kReportGap = 0.5f; // seconds: at most two reports a second
    static constexpr float kQuietGap = 1.0f;  // seconds: a report at least this often
    static constexpr float kFinalWait = 5.0f; // seconds after the race's end
    static constexpr int kNameTag = 1;
    static constexpr int kScoreTag = 2;

    // For the opponent of the app state's record (its name, iEnemyIsNPC, iEnemyScore).
    static RaceProgress* create();
    ~RaceProgress() override;

    // The race whose partner's final score is still to come (its result report waits for "tag_vs_final"), or
    // null.
    static RaceProgress* awaiting();
    // Whether the latest race's server answered an exchange: it has the live race, whose screens show the
    // partner's score and the verdict.
    static bool heard();

    bool init() override;
    // Off the stage, it is stopped.
    void onExit() override;
    void update(float dt) override;
    // The player's score so far.
    void setScore(int score);
    // The player's race is over (death or time); its score is final.
    void finish();
    // Nothing more is sent or waited for (the back key, or the screen that waited is gone).
    void stop();

    enum class Mode {
        Npc,     // exchanging with the server against a computer opponent, whose score grows
        Live,    // exchanging with the server until the partner's final score is in
        Settled, // the partner's final score is in (or the wait is over)
        Off,     // stopped, or the server has no live race
    };
    Mode getMode() const { return eMode; }
    int getShownScore() const { return iShown; }

private:
    RaceProgress() = default;
    void send();
    void onReply(const engine::HttpResponse& reply);
    void show(int score);
    // The partner's score is final (or the wait is over): into the app state, "tag_vs_final" posted.
    void settle();
    void leave(Mode mode);
    float raceEnd() const;
    bool racing() const { return eMode == Mode::Live || eMode == Mode::Npc; }

    engine::LabelTTF* pName = nullptr;     // child
    engine::LabelBMFont* pScore = nullptr; // child
    ReplyTicket exchange;                  // the one exchange outstanding
    Mode eMode = Mode::Off;
    bool bFinished = false;
    bool bNpc = false;
    bool bHeard = false; // an exchange succeeded: the server has the live race
    int iScore = 0;
    int iSentScore = -1;
    int iShown = -1;
    int iPartnerScore = 0;
    int iNpcScore = 0;
    float fElapsed = 0.0f;
    float fSinceSend = 0.0f;
    float fFinishedAt = 0.0f;
};

} // namespace game

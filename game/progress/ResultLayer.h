#pragma once

#include "engine/io/HttpResponse.h"
#include "engine/scene/Layer.h"

#include <string>
#include <thread>

namespace engine {
class LabelBMFont;
class Node;
class Ref;
class Sprite;
} // namespace engine

namespace game {

// The screen laid over the game scene when a round ends (the game scene adds it at z 100, tag 3000).
// For every round: the score and the best score, and five buttons (share, home, rankings, rate, replay);
// after a world race whose server has the live race also the rival's score and the verdict, once the
// partner's final score is known.
// After a duel or a revenge match instead: a win, draw or loss banner with both players' names and
// scores, an entrance animation, and the experience the winning margin earns (ten make a level; some
// levels unlock heroes). It also paces the host's advertising (host events 2002 and 2004), saves a
// picture of the screen when the host asks, and opens the rating prompt's check 0.4 s after entering.
//
// Modal: it claims and swallows every touch at priority -128; its menu (-129) is served first. Presses
// are debounced by bClickable and ignored while the rating prompt or a world-race dialog is over it.
// The experience store is written the moment the screen enters; the bar then catches up one cell per
// 0.3 s tick (a level-up costs one extra tick), so leaving early loses only the animation.
// After a world race, a duel or a revenge match it sends the round's reports from a short-lived worker,
// which is joined when the screen leaves the stage, so the screen outlives every hand-over.
// Main thread only (but the worker); host requests arrive as app-state flags, consumed by update.
// The host's message page opens only once a pending revenge report was sent again.
class ResultLayer : public engine::Layer {
public:
    // Children.
    static constexpr int kScorePanelTag = 250;
    static constexpr int kMenuTag = 1100;
    static constexpr int kExpBarTag = 100; // its cells are its children tagged 1..10
    static constexpr int kLevelLabelTag = 200;
    static constexpr int kPlayerPanelTag = 300;
    static constexpr int kEmblemTag = 301;
    static constexpr int kEnemyPanelTag = 302;
    // The new-best badge of a normal round's layout.
    static constexpr int kNewBestTag = 251;
    // A world race's verdict ("race_win", "race_lose", "race_draw", or "race_waiting" while the partner's
    // final score is to come) and the rival's score.
    static constexpr int kVerdictTag = 252;
    static constexpr int kRivalScoreTag = 253;
    // World-race dialogs; while either is up the buttons are ignored.
    static constexpr int kRaceRadarTag = 1006;
    static constexpr int kRaceResubmitTag = 1007;
    // Buttons.
    static constexpr int kShareTag = 1000;
    static constexpr int kHomeTag = 1001;
    static constexpr int kRankTag = 1002;
    static constexpr int kReplayTag = 1003;
    static constexpr int kRateTag = 1004;

    static constexpr int kExpCells = 10;
    static constexpr float kExpTickInterval = 0.3f;
    static constexpr float kInAnimTime = 0.4f;
    static constexpr float kEvaluateDelay = 0.4f;
    static constexpr float kVersusAdDelay = 0.6f;
    static constexpr float kOpenRankDelay = 1.0f;
    static constexpr float kTijiaoOverDelay = 0.5f;
    static constexpr int kRaceResubmitZ = 220;
    // The advertising pace: the fourth result screen sends 2002, the fifth asks for an advertisement
    // and the count starts again.
    static constexpr int kAdWarnCount = 4;
    static constexpr int kAdCount = 5;
    static constexpr const char* kArmatureFile = "ResultLayer/xingxing.ExportJson";
    static constexpr const char* kStarArmature = "xingxing";

    // Prefetches every picture and font page the screen may show after the round being played (its mode,
    // any outcome, the device language), so that they decode before its first frame rather than at it.
    static void preloadPictures();

    // What a versus round's margin earns from level and experience (0..9) before it.
    struct ExpGain {
        int gain;     // experience earned; 0 for a draw or a loss
        int levelsUp; // levels gained
        int level;    // stored level afterwards
        int exp;      // stored experience afterwards, 0..9
        int ticks;    // ticks of the bar's animation: one per point, one more per level
    };
    static ExpGain expGainFor(int score, int enemyScore, int level, int exp);

    // Registers its observers, loads the star armature and runs init. Autoreleased.
    static ResultLayer* create();
    ~ResultLayer() override;
    bool init() override;

    void onEnter() override;
    void onExit() override;
    // Host requests, every frame: the advertisement, the shared picture, the message page, the radar, the
    // revenge start; the live race's rival score while its result waits.
    void update(float dt) override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    // Posts "game_home". The game scene routes the back key; this is what it means over the screen.
    void keyBackClicked() override;

    // Experience (versus rounds only, once on enter): store the gain, schedule the ticks, unlock by level.
    void updateExp();
    void setUpAble();
    void lightUpExp();
    // Versus entrance: the panels and the emblem slide in from off screen.
    void inAnim();
    void animFinishCall();
    // Host event 2004.
    void showAd();
    // The rating prompt's check, 0.4 s after entering: counts this result screen.
    void showEvaluate();
    void listenEvaluate(engine::Ref* object);

    void doMenu(engine::Node* item);
    void menuCallback(engine::Node* item);
    void doOpenRank();

    // Reports: the world race's result again into url (its resubmit dialog sends that).
    void initUrl();
    // The world race's result: at once, or in a live race once the partner's final score is known
    // ("tag_vs_final"); a screen left before that sends it as it stands, without a handler.
    void sendRaceReport();
    void raceFinal(engine::Ref* object);
    // isWin as the protocol has it (1 won, 2 draw, 0 lost), or -1 while waiting; the rival's score with it.
    void showRaceVerdict(int isWin);
    void showRival(int score);
    // Hands url, then defenceUrl (duel) or revengeUrl (revenge), to the HTTP client from a worker.
    void startThread();
    void onHttpResponseCompleted(const engine::HttpResponse& response);
    void onHttpResponseDefenceCompleted(const engine::HttpResponse& response);
    void onHttpResponseRevengeCompleted(const engine::HttpResponse& response);
    // The pending revenge report sent again before the message page: on success, or on a refusal (told by
    // a toast, the report dropped), the page opens 0.5 s later; a failure that may pass is told by a toast.
    void onTijiaoCompleted(const engine::HttpResponse& response);
    void tijiaoOver();
    // World-race matchmaking over this screen, and the dialog that offers to send a failed race result again.
    void showLeiDa();
    // "tag_vs_showleida_rs": the matchmaking warning's retry.
    void showLeiDaAgain(engine::Ref* object);
    void showResubmit();

    // Notification handlers of the online modes' round trips.
    void updateInfoSuccess(engine::Ref* object);
    void initRevengeSuccess(engine::Ref* object);
    void startVS(engine::Ref* object);

    bool isClickable() const { return bClickable; }
    bool isPromptOpen() const { return bPromptOpen; }
    int getShownLevel() const { return iShownLevel; }
    int getShownExp() const { return iShownExp; }

    // The result screen most recently initialised (the online replies address it); null when it is gone.
    static ResultLayer* instance;
    // The reports the last result screen composed: the score news or race result, the duel's defence
    // record, the revenge record. Frame thread; a worker sends its own copies.
    static std::string url;
    static std::string defenceUrl;
    static std::string revengeUrl;

protected:
    ResultLayer() = default;

private:
    void initSprite();
    void initNormalSprite(engine::Sprite* panel);
    void initVersusSprite(engine::Sprite* panel);
    void initExpBar(engine::Sprite* panel);
    void initMenu(engine::Sprite* panel, bool versus);
    void savePicture();
    engine::Node* expCell(int index) const;
    void joinReportThread();

    bool bClickable = false;
    bool bExpTickArmed = false;
    int iShownLevel = 0;
    int iShownExp = 0;
    bool bPromptOpen = false;
    // The versus entrance holds the app's bInOpenAnim until it ends, or until the screen leaves first.
    bool bEntering = false;
    bool bRaceReportWaiting = false; // a live race's result waits for the partner's final score
    bool bLiveRace = false;          // a world race whose server answered its live exchange
    float fBannerBottom = 0.0f;      // the rating prompt stays below the banner
    std::thread reportThread;
};

} // namespace game

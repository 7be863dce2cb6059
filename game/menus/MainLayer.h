#pragma once

#include "engine/io/HttpResponse.h"
#include "engine/scene/Layer.h"

namespace engine {
class Node;
class Ref;
class Sprite;
} // namespace engine

namespace game {

// The title screen, laid over the game scene (which adds it at z 100, tag 1000, and keeps drawing the hero
// and the scenery behind it). Its buttons start a normal round, a versus duel, the world race, revenge
// matches, the help tutorial, the about box, the host's more page, the sound switch and quitting; the
// roster, tasks and profile buttons open those screens. Starting a round runs the opening animation,
// which moves every control off the screen in 0.4 s, and posts "notifa_game_play" 0.4 s after the press.
// Three badges: the count of heroes marked new, and the message and world-race markers, which the game
// server's polls light when the menu is built and whenever the game or the host asks again. Every frame
// it takes up the host's answers (updatexin): open the message or world-race page, the radar, a revenge
// match, poll again. A pending revenge report is sent again before the message page opens.
//
// Modal: it claims and swallows every touch at priority -128; the buttons (-129) are served first. A press
// plays the click and is handled only when armed (bClickArmed, set again when the press's action runs);
// once a start is under way (bStarting) presses only click. While the about or profile screen is open
// (bClickable false) or the task screen or world-race radar is up, presses do nothing.
// The game scene is the parent: the about box and the hero go onto it. Main thread only.
class MainLayer : public engine::Layer {
public:
    static constexpr int kTitleTag = 1007;
    static constexpr int kMenuTag = 1010;
    static constexpr int kRaceRadarTag = 1022; // added by the world race
    static constexpr int kTasksTag = 1500;     // the task screen, a child of the game scene
    // Buttons.
    static constexpr int kHelpTag = 1000;
    static constexpr int kSoundTag = 1001;
    static constexpr int kRosterTag = 1002;
    static constexpr int kPlayTag = 1003;
    static constexpr int kVersusTag = 1004;
    static constexpr int kProfileTag = 1020;
    static constexpr int kRaceTag = 1021;
    static constexpr int kTasksButtonTag = 1030;
    static constexpr int kRevengeTag = 1040;
    static constexpr int kExitTag = 1050;
    static constexpr int kMoreTag = 1051;
    static constexpr int kAboutTag = 1055;
    // Badge label tags.
    static constexpr int kNewHeroLabelTag = 1;
    static constexpr int kMsgLabelTag = 0;
    static constexpr int kRaceLabelTag = 10;

    static constexpr float kOpenAnimTime = 0.4f;
    static constexpr float kPlayDelay = 0.4f;
    static constexpr float kTijiaoOverDelay = 0.5f;
    static constexpr int kOverlayZ = 1000; // the about box and the other screens it opens

    // Registers its observers; autoreleased.
    static MainLayer* create();
    ~MainLayer() override;
    bool init() override;

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;

    void initSprite();
    void initMenu();
    // Every control leaves the screen in 0.4 s; the layer stays until the game scene removes it.
    void openAnim();
    // "msg_update_newhero": recount; a count of zero removes the badge for good.
    void updateNewHeroInfo(engine::Ref* object);
    // "msg_exit_about", "msg_exit_info".
    void listenClickable(engine::Ref* object);
    // "tag_pvp_initfail": the duel request failed, so the buttons work again.
    void getPVPInfoFail(engine::Ref* object);
    // "tag_revenge_initsuccess": the menu leaves and 0.4 s later the versus intro takes its place.
    void startRevenge(engine::Ref* object);
    // "tag_vs_initsuccess": a race opponent was found; the menu leaves the same way.
    void startVS(engine::Ref* object);
    void doMenu(engine::Node* item);
    void menuCallBack(engine::Node* item);
    // Posts "notifa_game_play".
    void palyGame();

    // The badge polls and their replies: "notify" 1 lights the badge, anything else puts it out, a failed
    // poll leaves it alone.
    void checkMessage();
    void checkWorldRace();
    // "tag_update_checkmsg": both polls, world race first.
    void updateMsg(engine::Ref* object);
    void onBattleRequestCompleted(const engine::HttpResponse& response);
    void onWorldRaceRequestCompleted(const engine::HttpResponse& response);
    // Every frame while on the stage: the host's answers, in a fixed order.
    void updatexin(float dt);
    // The pending revenge report sent again: on success, or on a refusal (told by a toast, the report
    // dropped), the message page opens 0.5 s later; a failure that may pass is told by a toast.
    void onTijiaoCompleted(const engine::HttpResponse& response);
    // Opens the message page; its badge goes off.
    void tijiaoOver();
    // World-race matchmaking over the menu.
    void showLeiDa();
    // "tag_vs_showleida_main": the matchmaking warning's retry.
    void showLeiDaAgain(engine::Ref* object);
    // Posts "tag_revenge_initinfo".
    void goPkRevenge();

    bool isClickable() const { return bClickable; }
    bool isClickArmed() const { return bClickArmed; }
    bool isStarting() const { return bStarting; }
    engine::Sprite* getNewHeroBadge() const { return pNewHeroBadge; }
    engine::Sprite* getMsgBadge() const { return pMsgBadge; }
    engine::Sprite* getRaceBadge() const { return pRaceBadge; }

protected:
    MainLayer() = default;

private:
    // The host's answer to event 251 (argument as stored with it).
    void answerMessageBox(bool arg);
    // Out of help, the leaving animation, and 0.4 s later "tag_pvp_play" brings the versus intro.
    void leaveForIntro();
    // Heroes marked new, each flag logged.
    static int countNewHeroes();
    // bInHelp = help; the other modes off; bStarting.
    void startLocally(bool help);
    // Puts hero n on the game scene where the menu shows it.
    void showHero(int n);
    engine::Sprite* addBadge(engine::Node* button, int labelTag, float labelScale);

    bool bClickable = false;
    bool bClickArmed = true;
    bool bStarting = false;
    engine::Sprite* pNewHeroBadge = nullptr; // children of their buttons
    engine::Sprite* pMsgBadge = nullptr;
    engine::Sprite* pRaceBadge = nullptr;
};

} // namespace game

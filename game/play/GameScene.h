#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Point.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "game/online/DuelLookup.h"
#include "game/online/RaceRound.h"
#include "game/play/CourseData.h"

namespace engine {
struct HttpResponse;
class LabelBMFont;
class Node;
class Ref;
class Scene;
class Sprite;
} // namespace engine

namespace game {

class GameBgLayer;

// The one scene that stays on the stage for the whole run: it owns the play field (tag 100), the hero and
// the head-up display, loads and unloads the shared sprite sheets and armatures, adds and removes every
// other screen by its tag, receives the back key and runs the round: one physics step per scheduled
// update, the touch that starts a crossing, the hit and coin tests, score and currency, and the choice of
// the next course row for every mode.
//
// State moves menu -> start sequence -> round -> game over -> result -> replay or home; the tutorial is a
// round with the app state's bInHelp set. Screens reach the scene only through notifications and tags.
// Main thread only.
class GameScene : public engine::Layer {
public:
    static constexpr int kSceneTag = 1;
    static constexpr int kBgLayerTag = 100;
    static constexpr int kHandTag = 250;
    static constexpr int kScorePanelTag = 300;
    static constexpr int kScoreLabelTag = 301;
    static constexpr int kCoinPanelTag = 400;
    static constexpr int kCoinLabelTag = 401;
    static constexpr int kCoinIconTag = 402;
    static constexpr int kPlayerPanelTag = 510;
    static constexpr int kEnemyPanelTag = 520;
    static constexpr int kKoCoverTag = 525;
    static constexpr int kNameLabelTag = 530;
    static constexpr int kMainLayerTag = 1000;
    static constexpr int kBeforePvpTag = 2000;
    static constexpr int kResultLayerTag = 3000;
    static constexpr int kScreenZ = 100;
    static constexpr float kResultDelay = 2.0f;
    static constexpr float kStartSlideTime = 0.2f;
    static constexpr float kHeroMoveXTime = 0.3f;

    // An engine scene holding one GameScene under tag 1.
    static engine::Scene* scene();
    static GameScene* create();
    // The running scene's GameScene, or null.
    static GameScene* current();
    ~GameScene() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void registerWithTouchDispatcher() override;

    // ---- set-up and stage ----
    void initData();
    void initSprite();
    void changeHero(int n);
    void setFirstPos();
    void setSceneVisible(bool v);
    void updateBiaoNum(engine::Ref* sender);
    void resetCoin();

    // ---- round flow ----
    void notifaCallBack(engine::Ref* sender);
    void clickToStart();
    void moveBeforeStart();
    void startGame();
    void replay();
    void notifaCallReplay(engine::Ref* sender);
    void notifaCallHome(engine::Ref* sender);
    void resetInfo();
    // The hero's death, then the round's end.
    void gameover();
    // The challenge chain's round-end check; sets fResultDelay (2 s more while its banners show).
    void checkTasks();
    void showResult(float dt);
    void endGame();
    void exitHelp();
    void notifaCallExitHelp(engine::Ref* sender);
    void keyBackClicked() override;

    // ---- round loop ----
    void update(float dt) override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    bool isArriveStartPos();
    bool isArriveCenter() const;
    void checkShowHelpHand();
    void setHandUnable(engine::Node* node);
    void checkHit();
    void checkCoin();
    void receiveCoinMSG(engine::Ref* sender);
    // "update_score": the hero's count to updateScore.
    void receiveScoreMSG(engine::Ref* sender);
    // The score labels (the player's, and in a duel the opponent's as it is caught up) and the task count.
    void updateScore(int count);
    void updateCoin();
    void getNextInfo();
    void resetAllInfo();
    void updateNextInfo();
    void setHeroMoveX();

    // ---- online modes ----
    // "tag_pvp_initinfo": the opponent lookup (DuelLookup). Only the latest lookup's reply is used, and
    // none once home was pressed meanwhile.
    void initPkInfo(engine::Ref* sender);
    // The lookup's reply (DuelLookup::read): the opponent, then the intro (or the result screen's turn,
    // "tag_pvp_initsuccess"); else "tag_pvp_initfail", and the main menu back when nothing else is on the
    // stage.
    void onHttpRequestCompleted(const engine::HttpResponse& reply);
    // "tag_pvp_play": the main menu gives way to the versus intro.
    void notifaCallPVP(engine::Ref* sender);
    // "tag_pvp_replay": the result screen gives way to the versus intro.
    void notifaCallPVPReplay(engine::Ref* sender);
    // "tag_revenge_initinfo": the opponent of the host's record (RevengeRecord::takeFromHost), then
    // "tag_revenge_initsuccess".
    void initRevengeInfo(engine::Ref* sender);
    void getRevengeReady();
    // "tag_revenge_replay": the result screen gives way to the versus intro.
    void revengeReplay(engine::Ref* sender);

    GameBgLayer* getBgLayer() const { return pBgLayer; }
    bool isReady() const { return bReady; }
    bool isStarted() const { return bStarted; }
    // The frame update is scheduled: from the start of a round to its end.
    bool isRoundRunning() const { return isScheduled(&GameScene::update); }
    engine::LabelBMFont* getRaceTimeLabel() const { return raceRound.getClock(); }
    int getVsCourse() const { return iVsCourse; }
    float getFallLimitY() const { return fFallLimitY; }
    const engine::Point& getHeroStart() const { return ptHeroStart; }
    const engine::Point& getSpringStart() const { return ptSpringStart; }
    int getEnemyShown() const { return iEnemyShown; }
    const CourseData& getCourseData() const { return course; }

    // Position in the tutorial rows, 0..3.
    static int iHelpIndex;

    // Every sheet and armature the scene loads while it exists.
    static const std::vector<std::string>& sharedSheets();
    static const std::vector<std::string>& sharedArmatures();

private:
    GameScene();
    void addMainLayer();
    void removeResultLayer();
    // Hero and current spring from the middle to the start column in 0.2 s; the round follows when
    // thenStart is set.
    void slideToStartColumn(bool thenStart);
    // A fresh round behind a new versus intro, in place of the result screen.
    void introFromResult();
    void opponentFound();
    void lookupFailed();
    void showVersusIntro();
    // The round's end after the hero's death: tasks checked, the result screen after their delay.
    void endRound();
    engine::LabelBMFont* scoreLabel(int panelTag) const;
    void showTextOn(int panelTag, int labelTag, int value) const;

    GameBgLayer* pBgLayer = nullptr; // child
    bool bReady = false;
    bool bStarted = false;
    bool bCoinPending = false;
    bool bFalling = false;
    bool bHandAble = true;
    engine::RefPtr<engine::Action> pHandPoint; // the tutorial hand's pointing; null without its frames
    int iEnemyShown = 0;
    int iVsCourse = 0;
    float fResultDelay = 0.0f;
    engine::Point ptSpringStart;
    engine::Point ptHeroStart;
    float fFallLimitY = 0.0f;
    CourseData course;
    DuelLookup duelLookup;
    RaceRound raceRound;
};

} // namespace game

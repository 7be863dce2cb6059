#pragma once

#include "engine/scene/Layer.h"
#include "engine/scene/ScrollView.h"
#include "game/app/HeroRoster.h"

namespace engine {
class LabelBMFont;
class Menu;
class Ref;
class Scene;
} // namespace engine

namespace game {

class HeroSprite;

// The hero roster: a title bar with the player's level and coins over a vertically scrolling two-column
// list of the 28 hero cards (HeroSprite) in roster order, the top of the list showing first. Building it
// unlocks the level heroes the stored level has reached and the task heroes the task index has passed.
// The back button and the back key close it. Pushed as a scene of its own over the game scene; closing
// it pops that scene.
//
// Observes "msg_update_biao" (the coin label follows the store) and "msg_show_tasks" (the task screen
// opens over the roster) from construction to destruction. Main thread only.
class HeroFamily : public engine::Layer, public engine::ScrollViewDelegate {
public:
    static constexpr int kTitleBarTag = 250;
    static constexpr int kBackButtonTag = 1000;
    static constexpr int kTasksZOrder = 100;
    static constexpr int kRows = HeroRoster::kHeroCount / 2; // two cards a row

    // A new scene holding one roster; autoreleased.
    static engine::Scene* scene();
    static HeroFamily* create();
    ~HeroFamily() override;

    bool init() override;
    void registerWithTouchDispatcher() override;
    // Declines every touch: the cards and the scroll view take them.
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void keyBackClicked() override;

    void doMenu(engine::Node* item);
    void updateBiaoNum(engine::Ref* object = nullptr);
    void showTasks(engine::Ref* object = nullptr);
    // Pops the roster's scene, once however often it is asked in one visit.
    void close();

    int getCoinCount() const { return iCoinCount; }
    engine::LabelBMFont* getCoinLabel() const { return pCoinLabel; }
    engine::ScrollView* getScrollView() const { return pScrollView; }
    // The card of a roster row (0..27).
    HeroSprite* getCard(int row) const;

protected:
    HeroFamily();

private:
    void initData();
    void initSprite();
    void initMenu();

    int iCoinCount = 0;
    engine::LabelBMFont* pCoinLabel = nullptr; // child
    engine::Menu* pMenu = nullptr;             // child
    engine::ScrollView* pScrollView = nullptr; // child
    float fTitleBarY = 0.0f;
    float fTitleBarHeight = 0.0f;
    bool bClosing = false;
};

} // namespace game

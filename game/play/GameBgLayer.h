#pragma once

#include "engine/scene/Layer.h"

#include <string>
#include <vector>

namespace engine {
class Sprite;
}

namespace game {

class Spring;
class SpringLayer;
class Wall;
class WallLayer;

// The play field: the themed background (a far picture and a near strip, each as two copies side by side
// that scroll without end), rising bubbles in themes 2 and 3, the theme's music, the wall layer and the
// spring layer, and the help tutorial's frame (white field, grey bars, a start button that works only
// after "msg_help_playable"). The game scene creates it once and passes its requests on through it.
//
// Each crossing scrolls the background by half the visible width in 21 steps of W / 80, one per frame;
// a copy that has left the screen on the left is put back right behind the other, so the two copies
// always touch edge to edge and each near strip stays under its far copy. Pictures are scaled by
// winH / 1920. The theme (app state iThemeIndex) is read when the field is built and at every reset.
// The wall layer and the spring layer are built from the first three queued course rows.
class GameBgLayer : public engine::Layer {
public:
    static constexpr int kFarATag = 101;
    static constexpr int kFarBTag = 102;
    static constexpr int kNearCTag = 111;
    static constexpr int kNearDTag = 112;
    static constexpr int kExtraTag = 120;
    static constexpr int kWallLayerTag = 200;
    static constexpr int kSpringLayerTag = 210;
    static constexpr int kFirstBubbleTag = 250;
    static constexpr int kBubblesPerStrip = 3;
    static constexpr int kHelpBackdropTag = 130;
    static constexpr int kHelpTopBarTag = 140;
    static constexpr int kHelpBottomBarTag = 141;
    static constexpr int kHelpMenuTag = 400;
    static constexpr int kHelpStartTag = 410;
    static constexpr int kScrollSteps = 21;

    static GameBgLayer* create();
    ~GameBgLayer() override;
    bool init() override;

    // New round with the current theme: background back in place with the theme's pictures, bubbles and
    // music, walls and springs reset.
    void reset();
    // Has the pictures of theme themeIndex (1-4) decoded ahead of the round that shows them.
    static void prefetchTheme(int themeIndex);
    // Has the tutorial's own pictures (its springs, its start button, its font's pages) decoded ahead of
    // it; a layer made while the player still needs the tutorial asks for them from the next frame on.
    static void prefetchHelp();
    // The pictures only rounds of theme themeIndex show: backgrounds, the wall page and the springs' page
    // (whose frames the springs take up as soon as the result screen picks the theme).
    static std::vector<std::string> themePictures(int themeIndex);
    // A tutorial round starts: walls and springs for the tutorial, and its frame while bInHelp is set.
    void changeData();
    // A round outside the tutorial is started from the menus.
    void changeDataForMode();
    // One crossing: the background scroll, the walls' and the springs' scroll.
    void move();
    // Stops every motion of the field (the scroll, walls, springs).
    void endGame();
    Wall* getCurWall() const;
    Spring* getCurSpring() const;
    void removeCoin();
    // Shows or hides the walls and the spring ahead (the current spring stays visible).
    void setLayersVisible(bool b);

    void showHelpBg();
    // "msg_help_playable": the start button becomes active.
    void listenPlayable(engine::Ref* object);
    // The start button: posts "msg_exit_help" once it is active.
    void doMenu(engine::Node* sender);
    void exitHelp();

    bool isBgMoving() const { return bBgMoving; }
    bool isHelpPlayable() const { return bHelpPlayable; }
    WallLayer* getWallLayer() const { return pWallLayer; }
    SpringLayer* getSpringLayer() const { return pSpringLayer; }

protected:
    GameBgLayer() = default;

private:
    void initSprite();
    void initBg();
    void addExtraPicture();
    void playThemeMusic();
    void nameThemePictures(int slot);
    void moveBg();
    void updateMove(float dt);
    void createPaopao();
    void removePaopao();
    void visibleCall(engine::Node* node);
    void updatePaopao(engine::Node* node);
    void placeCopies();
    engine::Sprite* sprite(int tag) const;
    void setBackgroundVisible(bool visible);

    bool bBgMoving = false;
    int iPicturesTheme = 0; // the theme whose pictures the field last showed
    // The far and near pictures' names for slot iNamedSlot, so that a round in the same theme names none.
    int iNamedSlot = 0;
    std::string strFarPicture;
    std::string strNearPicture;
    bool bHelpPlayable = false;
    WallLayer* pWallLayer = nullptr;     // child
    SpringLayer* pSpringLayer = nullptr; // child
};

} // namespace game

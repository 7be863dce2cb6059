#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class LabelBMFont;
class Node;
class Sprite;
} // namespace engine

namespace game {

// The versus intro, laid over the game scene (which adds it at z 100, tag 2000) before a duel, a revenge
// match or a world race: both players' cards with level and name, the versus emblem, the opponent's
// figure mirrored on its spring at the opponent's start column, and the start button. Cards, emblem and
// button slide in from off screen in 0.2 s; the start button slides them out again and 0.2 s later posts
// "notifa_game_play", once however often it is pressed. The app state's bInBeforePK is set while the
// intro waits for the button (the back key then leaves it for the main menu).
//
// Modal: it claims and swallows every touch at priority -128; its menu (-129) is served first. The
// opponent's figure comes from the sprite sheets the game scene keeps loaded. Main thread only.
class BeforePVPLayer : public engine::Layer {
public:
    static constexpr int kPlayerCardTag = 200;
    static constexpr int kEnemyCardTag = 201;
    static constexpr int kVersusTag = 202;
    static constexpr int kMenuTag = 100;
    static constexpr int kStartTag = 101;
    // The children of a card.
    static constexpr int kLevelTag = 1;
    static constexpr int kLevelMarkTag = 2;
    static constexpr int kNameTag = 3;
    // The opponent's spring and figure, children of the layer.
    static constexpr int kEnemySpringTag = 300;
    static constexpr int kEnemyHeroTag = 301;

    static constexpr float kSlideTime = 0.2f;
    static constexpr float kPlayDelay = 0.2f;
    static constexpr int kHeroCount = 28;

    // The world race's countdown labels, children of the layer.
    static constexpr int kCountdownTag = 400;
    static constexpr int kReadyTag = 401;
    static constexpr int kCountdownSteps = 4;
    static constexpr int kFeeType1 = 5;
    static constexpr int kFeeOther = 10;

    static BeforePVPLayer* create();
    bool init() override;
    void initSprite();
    void initMenu();

    // Runs inAnim.
    void onEnter() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;

    // Slides everything in; bInBeforePK once it is in place.
    void inAnim();
    void setInBeforePK();
    // The start button.
    void doMenu(engine::Node* item);
    // Slides everything out again.
    void outAnim();
    // Posts "notifa_game_play".
    void menuCallback(engine::Node* item);

    // The world race: "Ready", 3, 2, 1, "Go" (steps 0 to 3, each label removed by removeSp), then
    // play321Go takes the entry fee, slides the intro out and starts the round.
    void lodingGo(int step);
    void removeSp(engine::Node* label);
    void play321Go();
    // The coins left after the entry fee of the race type: 5 for type 1, 10 otherwise, nothing when short.
    static int coinsAfterFee(int coins, int raceType);

    // The hero shown for the opponent's hero number: the number modulo 28, and hero 1 below 1.
    static int enemyHero(int heroId);

    bool isStartArmed() const { return bStartArmed; }

protected:
    BeforePVPLayer() = default;

private:
    // A card starting at (x, y), one window width off its side; its name fits beside the emblem (of that
    // size).
    engine::Sprite* addCard(const char* file, int tag, float x, float y, int level, float levelX,
                            const std::string& name, const engine::Color3B& colour,
                            const engine::Size& emblem);
    void addEnemyFigure();
    // Cards, emblem and start button by one window size: in (+1) or back out (-1).
    void slide(float direction);
    engine::LabelBMFont* countdownLabel(const char* text, int z, int tag);

    bool bStartArmed = true;
};

} // namespace game

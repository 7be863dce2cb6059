/*
 * Puts a waiting sign on a node as three tagged children and takes it off by the same tags. No
 * state is kept outside the parent: whether a sign is shown is read from its children, and showing
 * starts by removing, so a second call does not stack two signs.
 */
#include "game/online/WaitIndicator.h"

#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Sprite.h"
#include "game/app/GameApplication.h"
#include "game/kit/ScreenParts.h"

namespace game {

namespace {
constexpr float kCircleLift = 40.0f; // of 1920
constexpr float kTextGap = 20.0f;    // of 1920
constexpr float kTextSize = 40.0f;
} // namespace

void WaitIndicator::show(engine::Node* parent) {
    remove(parent);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::Point centre{win.width / 2, win.height / 2};

    engine::Sprite* back = ScreenParts::picture("pvp/loading_bg.png");
    back->setPosition(centre);
    parent->addChild(back, kZ, kBackTag);

    engine::Sprite* circle = ScreenParts::picture("pvp/loading_circle.png");
    circle->setPosition(centre.x, centre.y + win.height * kCircleLift / GameApplication::kDesignHeight);
    // The turn is relative and goes on from the last angle, so a full circle takes 1.2 s.
    circle->runAction(engine::RepeatForever::create(engine::RotateBy::create(kTurnTime, 180.0f)));
    parent->addChild(circle, kZ, kCircleTag);

    engine::LabelTTF* text = engine::LabelTTF::create(ScreenParts::text("loading"), "", kTextSize);
    // A circle 100 high and a text 40 high in a window 1920 high put the text's centre 50 + 40 +
    // 20 = 110 below the circle's.
    const float below = circle->getContentSize().height / 2 + text->getContentSize().height +
                        win.height * kTextGap / GameApplication::kDesignHeight;
    text->setPosition(circle->getPositionX(), circle->getPositionY() - below);
    parent->addChild(text, kZ, kTextTag);
}

void WaitIndicator::remove(engine::Node* parent) {
    for (int tag : {kBackTag, kCircleTag, kTextTag})
        if (parent->getChildByTag(tag)) parent->removeChildByTag(tag, true);
}

bool WaitIndicator::isShown(const engine::Node* parent) {
    // The three children are added and removed together, so the backdrop stands for all of them.
    return parent->getChildByTag(kBackTag) != nullptr;
}

} // namespace game

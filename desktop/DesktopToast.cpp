/*
 * Puts a text box into the running scene and leaves its removal to a delayed action. show builds
 * the box around the wrapped text, asks freeBottom for a height clear of the buttons, and adds the
 * box under a fixed tag. That tag is the only link between one call and the next: through it an
 * earlier toast is found, so nothing is remembered here.
 */
#include "desktop/DesktopToast.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"

#include <vector>

namespace desktop {

namespace {
constexpr float kFontSize = 44.0f;
constexpr float kPadding = 28.0f;
constexpr float kHeightFraction = 0.2f;
constexpr std::uint8_t kBoxAlpha = 190;
constexpr float kWindowMargin = 40.0f;
constexpr float kStep = 10.0f; // how far a toast moves up from a button it would cover

// A node can be marked visible and still be unseen because an ancestor is hidden, so the whole
// chain of parents is checked.
bool shown(const engine::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// The window rectangles of the buttons a player sees on the scene.
void collectButtons(const engine::Node* node, std::vector<engine::Rect>& out) {
    if (!node->isVisible()) return;
    // The button's own rectangle, from its origin to its content size, is carried into world
    // space, so it can be compared with the box wherever the button sits in the tree.
    if (dynamic_cast<const engine::MenuItem*>(node) && shown(node))
        out.push_back(node->nodeToWorldTransform().apply(engine::Rect({}, node->getContentSize())));
    for (const engine::Node* child : node->getChildren())
        collectButtons(child, out);
}

// The lowest place from the usual one up where the box covers no button; the usual place when none is free.
float freeBottom(const engine::Scene* scene, engine::Size box, engine::Size win) {
    std::vector<engine::Rect> buttons;
    collectButtons(scene, buttons);
    const float left = (win.width - box.width) / 2;
    // In a window 1920 high the places tried are 384, 394, 404 and so on, as long as the top of
    // the box stays inside the window.
    for (float bottom = win.height * kHeightFraction; bottom + box.height <= win.height; bottom += kStep) {
        const engine::Rect place(left, bottom, box.width, box.height);
        bool covers = false;
        for (const engine::Rect& button : buttons)
            covers = covers || place.intersectsRect(button);
        if (!covers) return bottom;
    }
    return win.height * kHeightFraction;
}

} // namespace

void DesktopToast::show(const std::string& text) {
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    if (!scene) return;
    // Goes before the new box is added, as otherwise two nodes would share the tag.
    if (engine::Node* old = scene->getChildByTag(kTag)) old->removeFromParent();

    engine::Size win = director->getWinSize();
    engine::LabelTTF* label = engine::LabelTTF::create(text, "", kFontSize);
    // Set before the size is read, because wrapping decides the height of the box. With a width of
    // 1080 the text gets 1080 - 2 * (28 + 40) = 944, and a text that wide makes a box of 1000.
    label->setWidth(win.width - 2 * (kPadding + kWindowMargin));
    engine::Size textSize = label->getContentSize();
    engine::LayerColor* box = engine::LayerColor::create({0, 0, 0, kBoxAlpha}, textSize.width + 2 * kPadding,
                                                         textSize.height + 2 * kPadding);
    box->setPosition((win.width - box->getContentSize().width) / 2,
                     freeBottom(scene, box->getContentSize(), win));
    label->setPosition(box->getContentSize().width / 2, box->getContentSize().height / 2);
    box->addChild(label);
    scene->addChild(box, kZOrder, kTag);
    box->runAction(engine::Sequence::create(engine::DelayTime::create(kSeconds),
                                            engine::CallFunc::create([box] { box->removeFromParent(); }),
                                            nullptr));
}

} // namespace desktop

#include "desktop/DesktopToast.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

namespace desktop {

namespace {
constexpr float kFontSize = 44.0f;
constexpr float kPadding = 28.0f;
constexpr float kHeightFraction = 0.2f;
constexpr std::uint8_t kBoxAlpha = 190;
constexpr float kWindowMargin = 40.0f;

} // namespace

void DesktopToast::show(const std::string& text) {
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    if (!scene) return;
    if (engine::Node* old = scene->getChildByTag(kTag)) old->removeFromParent();

    engine::Size win = director->getWinSize();
    engine::LabelTTF* label = engine::LabelTTF::create(text, "", kFontSize);
    label->setWidth(win.width - 2 * (kPadding + kWindowMargin));
    engine::Size textSize = label->getContentSize();
    engine::LayerColor* box = engine::LayerColor::create({0, 0, 0, kBoxAlpha}, textSize.width + 2 * kPadding,
                                                         textSize.height + 2 * kPadding);
    box->setPosition((win.width - box->getContentSize().width) / 2, win.height * kHeightFraction);
    label->setPosition(box->getContentSize().width / 2, box->getContentSize().height / 2);
    box->addChild(label);
    scene->addChild(box, kZOrder, kTag);
    box->runAction(engine::Sequence::create(engine::DelayTime::create(kSeconds),
                                            engine::CallFunc::create([box] { box->removeFromParent(); }),
                                            nullptr));
}

} // namespace desktop

/*
 * Shows a blank white scene, prepares the application and then switches to the game scene. scene
 * wraps one layer from create; when that layer comes on stage, onEnter calls initSys and only then
 * queues goNext, so the game scene is built after initSys has returned.
 */
#include "game/play/WelcomScene.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/app/GameApplication.h"
#include "game/play/GameScene.h"

namespace game {

engine::Scene* WelcomScene::scene() {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(WelcomScene::create());
    return scene;
}

WelcomScene* WelcomScene::create() {
    auto* layer = new WelcomScene();
    return finishCreate(layer, layer->init());
}

bool WelcomScene::init() {
    if (!Layer::init()) return false;
    engine::Size size = engine::Director::getInstance()->getWinSize();
    engine::Sprite* blank = engine::Sprite::create();
    // Without a texture the sprite has no size of its own, hence the explicit rectangle.
    blank->setTextureRect({0, 0, size.width, size.height});
    blank->setColor({255, 255, 255});
    blank->setPosition(size.width / 2, size.height / 2);
    addChild(blank);
    return true;
}

void WelcomScene::onEnter() {
    Layer::onEnter();
    if (GameApplication* app = GameApplication::getInstance()) app->initSys();
    // Even a zero delay leaves the switch to the action run, so the scene is not replaced while it
    // is still entering.
    runAction(engine::Sequence::create(engine::DelayTime::create(0),
                                       engine::CallFunc::create(this, &WelcomScene::goNext), nullptr));
}

void WelcomScene::goNext() {
    engine::Director* director = engine::Director::getInstance();
    // The menu draws in this frame with the pictures it needs; a later screen's are prefetched before it
    // comes up.
    director->replaceScene(GameScene::scene());
}

} // namespace game

/*
 * Builds a scene that needs no picture files. One texture page is painted in memory and cut into
 * named sprite frames, and the scene's init then creates its sprites by those names, so the frames
 * must be in the cache first. After that the scene runs by itself through actions and a scheduled
 * step, while the button reacts to touches it receives between onEnter and onExit.
 */
#include "DemoScene.h"

#include "engine/actions/FadeTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/Sequence.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Touch.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/SpriteFrameCache.h"

#include <cstdio>

namespace demo {

using namespace engine;

namespace {
// The page every demo picture comes from: regions of solid colour, plus a checker for the spinner.
struct Region {
    const char* name;
    Rect rect; // in the page, from its top left
    Color4B color;
};
// The rectangles must not overlap and must fit the 512 x 528 page that demoPage creates; the
// lowest one ends at y = 400 + 120 = 520. Unpainted pixels stay transparent.
const Region kRegions[] = {
    {"demo_white.png", {0, 0, 100, 50}, {255, 255, 255, 255}},
    {"demo_square.png", {0, 64, 200, 200}, {255, 255, 255, 255}},
    {"demo_green.png", {208, 0, 40, 40}, {0, 255, 0, 255}},
    {"demo_walk_0.png", {208, 64, 60, 90}, {230, 60, 60, 255}},
    {"demo_walk_1.png", {276, 64, 60, 90}, {60, 200, 60, 255}},
    {"demo_walk_2.png", {344, 64, 60, 90}, {60, 90, 230, 255}},
    {"demo_button_off.png", {0, 272, 300, 120}, {120, 120, 120, 255}},
    {"demo_button_on.png", {0, 400, 300, 120}, {255, 210, 0, 255}},
    {"demo_checker.png", {208, 160, 96, 96}, {255, 255, 255, 255}},
};

Texture* demoPage() {
    static const char* const kKey = "demo/page.png";
    // The page is painted once and later calls get the cached texture, which is what makes
    // repeated loadFrames calls cheap.
    if (Texture* page = TextureCache::getInstance().getTextureForKey(kKey)) return page;
    Image image;
    image.initWithColor(512, 528, {0, 0, 0, 0});
    for (const Region& region : kRegions) {
        const int x0 = static_cast<int>(region.rect.origin.x);
        const int y0 = static_cast<int>(region.rect.origin.y);
        for (int y = 0; y < static_cast<int>(region.rect.size.height); ++y) {
            for (int x = 0; x < static_cast<int>(region.rect.size.width); ++x) {
                Color4B color = region.color;
                // Tiles are 24 pixels wide, giving 4 x 4 on the 96 pixel picture. At x = 30, y =
                // 10 the sum is 1 + 0, which is odd, so the pixel takes the second colour; at x =
                // 30, y = 30 it is 2 and stays white.
                if (std::string_view(region.name) == "demo_checker.png" && ((x / 24 + y / 24) % 2) != 0) {
                    color = {200, 40, 160, 255};
                }
                image.setPixel(x0 + x, y0 + y, color);
            }
        }
    }
    RefPtr<Texture> page = Texture::createWithImage(std::move(image));
    // The local reference ends with this function, so the raw pointer returned below relies on the
    // cache holding the page.
    TextureCache::getInstance().addTexture(kKey, page.get());
    return page.get();
}

Sprite* framed(const char* name, Point position, int tag) {
    // The name must already be in the frame cache, so loadFrames has to run before this.
    Sprite* sprite = Sprite::createWithSpriteFrameName(name);
    sprite->setPosition(position);
    sprite->setTag(tag);
    return sprite;
}
} // namespace

void DemoScene::loadFrames() {
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    Texture* page = demoPage();
    for (const Region& region : kRegions) {
        RefPtr<SpriteFrame> frame = SpriteFrame::create(page, region.rect);
        cache.addSpriteFrame(frame.get(), region.name);
    }
}

DemoScene* DemoScene::create() {
    auto* scene = new DemoScene();
    return finishCreate(scene, scene->init());
}

bool DemoScene::init() {
    if (!Scene::init()) return false;
    loadFrames();
    // The z order of -1 puts the background behind the other children, which use the default.
    addChild(LayerColor::create({20, 30, 60, 255}), -1, kTagBackground);

    Sprite* tinted = framed("demo_white.png", {300, 1200}, kTagTinted);
    tinted->setScale(2.0f);
    tinted->setRotation(90.0f);
    tinted->setColor({255, 128, 0});
    addChild(tinted);

    Sprite* half = framed("demo_square.png", {780, 1200}, kTagHalf);
    half->setOpacity(128);
    addChild(half);

    Node* parent = Node::create();
    parent->setPosition(540, 700);
    parent->setRotation(90.0f);
    parent->setScale(2.0f);
    parent->setTag(kTagParent);
    addChild(parent);
    // The parent's scale turns the offset (50, 0) into (100, 0), and its clockwise quarter turn
    // makes that (0, -100), hence 700 - 100 = 600 in the world. The scales 0.5 and 2 cancel out,
    // so the square keeps its 40 points.
    Sprite* child = framed("demo_green.png", {50, 0}, kTagChild);
    child->setScale(0.5f);
    parent->addChild(child);

    addChild(framed("demo_walk_0.png", {540, 1600}, kTagWalker));
    schedule(&DemoScene::stepWalker, kWalkFrameSeconds);

    Sprite* fader = framed("demo_checker.png", {150, 300}, kTagFader);
    fader->runAction(
        RepeatForever::create(Sequence::create(FadeTo::create(1.0f, 0), FadeTo::create(1.0f, 255))));
    addChild(fader);

    Sprite* spinner = framed("demo_checker.png", {930, 300}, kTagSpinner);
    spinner->runAction(RepeatForever::create(RotateBy::create(2.0f, 360.0f)));
    addChild(spinner);

    DemoButton* button = DemoButton::create();
    button->setPosition(540, 300);
    button->setTag(kTagButton);
    addChild(button);
    return true;
}

void DemoScene::stepWalker(float) {
    // Cycles 0, 1, 2, 0. Frame 0 is already on show from init, so the first step moves on to frame
    // 1.
    walkFrame_ = (walkFrame_ + 1) % 3;
    char name[32];
    std::snprintf(name, sizeof name, "demo_walk_%d.png", walkFrame_);
    // The cast relies on init having added a Sprite under this tag; the child must stay in the
    // scene while the step is scheduled.
    static_cast<Sprite*>(getChildByTag(kTagWalker))->setSpriteFrame(name);
}

DemoButton* DemoButton::create() {
    auto* button = new DemoButton();
    return finishCreate(button,
                        button->initWithSpriteFrame(
                            SpriteFrameCache::getInstance().getSpriteFrameByName("demo_button_off.png")));
}

void DemoButton::onEnter() {
    Sprite::onEnter();
    // Registration is paired with the removal in onExit, so the dispatcher knows the button only
    // while it is in a running scene.
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, 0, true);
}

void DemoButton::onExit() {
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    Sprite::onExit();
}

bool DemoButton::contains(Touch* touch) const {
    // The touch is converted into the button's own space, where its area starts at (0, 0), so the
    // test holds wherever the button is placed.
    return Rect({}, getContentSize()).containsPoint(convertTouchToNodeSpace(touch));
}

bool DemoButton::ccTouchBegan(Touch* touch, Event*) {
    // Returning false for a touch elsewhere leaves it unclaimed.
    return contains(touch);
}

void DemoButton::ccTouchEnded(Touch* touch, Event*) {
    // A finger that slid off the button before lifting does not toggle it.
    if (!contains(touch)) return;
    on_ = !on_;
    setSpriteFrame(on_ ? "demo_button_on.png" : "demo_button_off.png");
}

} // namespace demo

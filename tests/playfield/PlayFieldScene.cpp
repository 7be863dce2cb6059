/*
 * Puts the game's own background layer, springs and hero on one layer and keeps them in step with
 * the shared app state. init() loads the armatures and sheets first, because the start positions
 * are measured from loaded frames, then builds the field and lets apply() bring it to its opening
 * look. update() compares the app state with the theme and tutorial flag last shown and calls
 * apply() on a difference, while a touch queues one wall and moves the background. An AppState
 * must be current whenever these methods run, the destructor included.
 */
#include "PlayFieldScene.h"

#include "engine/runtime/Director.h"
#include "engine/scene/ArmatureDataManager.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/app/AppState.h"
#include "game/app/WallInfo.h"
#include "game/kit/Hero.h"
#include "game/play/GameBgLayer.h"
#include "game/play/Spring.h"
#include "game/play/SpringLayer.h"

#include <array>
#include <string>

namespace playfield {

namespace {

constexpr int kFieldTag = 100;
constexpr int kHeroZ = 1;

const char* const kArmatures[] = {"wall/bingyuan.ExportJson", "wall/rongdong.ExportJson",
                                  "wall/zhulin.ExportJson", "wall/yinghua.ExportJson"};
const char* const kSheets[] = {"hero/hero_1.plist",     "hero/hero_d.plist",     "hero/hero_d2.plist",
                               "hero/hero_d3.plist",    "hero/hero_d4.plist",    "hero/hero_d5.plist",
                               "hero/move_anim.plist",  "hero/fail.plist",       "spring/springs0.plist",
                               "spring/springs1.plist", "spring/springs2.plist", "spring/springs3.plist",
                               "spring/springs4.plist", "bg/paopaos.plist"};

// A still wall, a sliding opening and closing halves, each with a coin, then the cycle again.
struct Row {
    float holeTop, holeSize;
    int type;
    int springTimes;
};
constexpr std::array<Row, 3> kRows = {Row{0.36f, 0.22f, 1, 3}, Row{0.3f, 0.24f, 2, 2},
                                      Row{0.4f, 0.26f, 3, 1}};

game::AppState& app() {
    return *game::AppState::current();
}

// A frame missing from the cache counts as height 0, so the positions fall back to the bare
// offsets.
float frameHeight(const std::string& name) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    return frame ? frame->getOriginalSize().height : 0.0f;
}

} // namespace

engine::Scene* PlayFieldScene::scene() {
    engine::Scene* scene = engine::Scene::create();
    // If the layer can't be created the caller still gets a scene, only an empty one.
    if (PlayFieldScene* layer = create()) scene->addChild(layer, 0, 1);
    return scene;
}

PlayFieldScene* PlayFieldScene::create() {
    auto* layer = new PlayFieldScene();
    return finishCreate(layer, layer->init());
}

PlayFieldScene::~PlayFieldScene() {
    game::Hero::destroyInstance();
    game::Spring::clearAnim();
    app().arrWallInfos.clear();
    // Undoes the loads of init() from the same two lists, so a file added there is released here
    // as well.
    for (const char* file : kArmatures)
        engine::ArmatureDataManager::getInstance().removeArmatureFileInfo(file);
    for (const char* sheet : kSheets)
        engine::SpriteFrameCache::getInstance().removeSpriteFramesFromFile(sheet);
}

bool PlayFieldScene::init() {
    if (!Layer::init()) return false;
    for (const char* file : kArmatures)
        engine::ArmatureDataManager::getInstance().addArmatureFileInfo(file);
    for (const char* sheet : kSheets)
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);

    // Set before the first apply(), so that it sees no change of mode and doesn't call exitHelp()
    // on a layer that was never in the tutorial.
    iShownTheme = app().iThemeIndex;
    bShownHelp = app().bInHelp;
    placeStart();
    game::Spring::initAnim();
    queueRows();
    pBgLayer = game::GameBgLayer::create();
    if (pBgLayer == nullptr) return false;
    addChild(pBgLayer, 0, kFieldTag);
    game::Hero* hero = game::Hero::createHeroByIndex(1);
    if (hero != nullptr) addChild(hero, kHeroZ);
    apply();
    setTouchEnabled(true);
    scheduleUpdate();
    return true;
}

// The start geometry the game scene derives from the theme's spring and the hero's picture.
void PlayFieldScene::placeStart() {
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    const float winH = engine::Director::getInstance()->getWinSize().height;
    const float springH = frameHeight("spring" + std::to_string(app().iThemeIndex) + "_3_1.png");
    const float heroH = frameHeight("hero_1_touch_1.png");
    const engine::Point springStart{size.width * 0.25f, size.height * 0.1f};
    game::SpringLayer::setStartPos(springStart);
    // With a 1080 x 1920 view, a spring 100 high and a hero 200 high, the spring starts at (270,
    // 192) and the hero at y = 192 + 82 + 185 = 459.
    const engine::Point heroStart = springStart + engine::Point{0.0f, springH * 0.82f + heroH * 0.5f * 1.85f};
    game::Hero::setStartPos(heroStart);
    // The spring's own y cancels out here: the same numbers give 459 - 50 - 192 + 300 = 517,
    // wherever the spring stands.
    game::Hero::setHelpStartPos(
        heroStart + engine::Point{0.0f, -springH * 0.5f - springStart.y + winH * 300.0f / 1920.0f});
}

void PlayFieldScene::queueRows() {
    auto& queue = app().arrWallInfos;
    queue.clear();
    for (int i = 0; i < 3; ++i) {
        // The counter only grows and the remainder picks the row, so three calls from 0 take rows
        // 0, 1, 2 and leave it at 3.
        const Row& row = kRows[static_cast<std::size_t>(iNextRow++ % static_cast<int>(kRows.size()))];
        queue.emplace_back(
            game::WallInfo::create(row.holeTop, row.holeSize, row.type, 0, -1, 10, 1.0f, row.springTimes));
    }
}

// Builds the field for the app state's theme and mode, as a new round or a tutorial round would.
void PlayFieldScene::apply() {
    // Recorded at once, otherwise update() would rebuild the field on every frame.
    iShownTheme = app().iThemeIndex;
    const bool wasHelp = bShownHelp;
    bShownHelp = app().bInHelp;
    placeStart();
    game::Spring::initAnim();
    iNextRow = 0;
    queueRows();
    // Only a step from the tutorial to the normal look needs this; wasHelp was read before the
    // flag was overwritten.
    if (wasHelp && !bShownHelp) pBgLayer->exitHelp();
    pBgLayer->reset();
    if (bShownHelp) pBgLayer->changeData();
    game::Hero* hero = game::Hero::getInstance();
    hero->reset();
    hero->changeData();
    // Comes last, so the hero stands at the start whatever reset() and changeData() did to its
    // position.
    hero->setPosition(game::Hero::getStartPos());
}

void PlayFieldScene::update(float /*dt*/) {
    if (app().iThemeIndex != iShownTheme || app().bInHelp != bShownHelp) apply();
}

bool PlayFieldScene::ccTouchBegan(engine::Touch* /*touch*/, engine::Event* /*event*/) {
    auto& queue = app().arrWallInfos;
    const Row& row = kRows[static_cast<std::size_t>(iNextRow++ % static_cast<int>(kRows.size()))];
    // The queue then holds just the wall for this move. After apply() the counter is 3, so the
    // first tap brings row 0 again and the second row 1.
    queue.clear();
    queue.emplace_back(
        game::WallInfo::create(row.holeTop, row.holeSize, row.type, 0, -1, 10, 1.0f, row.springTimes));
    pBgLayer->move();
    return true;
}

} // namespace playfield

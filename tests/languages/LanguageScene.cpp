/*
 * Lays out a still screen of localised labels once, in init. A header is built in the device's
 * language, then the shared language override is switched for each row, so the text, font and
 * picture lookups in addRow follow it. The override is not part of the scene, so init puts the
 * starting code back at the end.
 */
#include "LanguageScene.h"

#include "engine/data/Value.h"
#include "engine/io/Language.h"
#include "engine/runtime/Director.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "game/app/CommFunc.h"

#include <string>

namespace languages {

namespace {
constexpr float kRowHeight = 420.0f;
constexpr float kTitleScale = 0.8f;
constexpr float kAboutScale = 0.7f;

std::string text(const char* key) {
    return game::CommFunc::getLocalizable(key)->text();
}
} // namespace

LanguageScene* LanguageScene::create() {
    auto* scene = new LanguageScene();
    return finishCreate(scene, scene->init());
}

bool LanguageScene::init() {
    if (!Scene::init()) return false;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    addChild(engine::LayerColor::create({30, 40, 70, 255}));

    // Read before the loop changes the override, since it serves both the header and the restore
    // at the end.
    const std::string device = engine::Language::currentCode();
    auto* header = engine::LabelBMFont::create(device + ": " + text("start"),
                                               game::CommFunc::getLocalizableFont("font_3.fnt"));
    header->setPosition(win.width / 2, win.height - 100);
    addChild(header);

    // Centre of the first row; in a window 1920 high the three centres lie at 1510, 1090 and 670.
    float y = win.height - 200 - kRowHeight / 2;
    for (const char* code : {"zh", "ja", "en"}) {
        engine::Language::setOverride(code);
        addRow(code, y);
        y -= kRowHeight;
    }
    engine::Language::setOverride(device);
    return true;
}

void LanguageScene::addRow(const char* code, float y) {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const std::string font = game::CommFunc::getLocalizableFont("font_3.fnt");

    if (auto* title = engine::Sprite::create(game::CommFunc::GetLanFileName("index/img_title"))) {
        title->setScale(kTitleScale);
        title->setPosition(win.width / 2, y + 90);
        addChild(title);
    }
    auto* words =
        engine::LabelBMFont::create(text("start") + " / " + text("howtoplay") + " / " + text("best"), font);
    words->setPosition(win.width / 2, y - 40);
    addChild(words);
    // The wrap width is in unscaled units: at 1080 wide, 960 / 0.7 is about 1371, which the 0.7
    // scale brings back to 960 on screen.
    auto* about = engine::LabelBMFont::create(text("about1"), font, (win.width - 120) / kAboutScale,
                                              engine::TextAlignment::Center);
    // Chinese and Japanese are written without spaces between words, so only English relies on
    // spaces for its line breaks.
    about->setLineBreakWithoutSpace(std::string(code) != "en");
    about->setScale(kAboutScale);
    about->setAnchorPoint({0.5f, 1.0f});
    about->setPosition(win.width / 2, y - 90);
    addChild(about);
}

} // namespace languages

/*
 * Builds one scene that shows a range of engine widgets and keeps them moving. init lays the nodes
 * out from the window size and fixed offsets, adds them to the scene and ends with scheduleUpdate;
 * update then drives the progress bar, restarts the particles and takes a single snapshot. Button
 * presses and edit-box callbacks meet in setStatus, which rewrites the status label. The node
 * pointers kept as members are filled in by init, and update uses sparks_ and snapshot_ without a
 * check, so it relies on init having run to its end.
 */
#include "GalleryScene.h"

#include "engine/runtime/Director.h"
#include "engine/scene/Armature.h"
#include "engine/scene/ArmatureDataManager.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Sprite.h"

#include <cmath>

namespace gallery {

using namespace engine;

namespace {
constexpr const char* kFont = "fonts/font_2.fnt";
constexpr const char* kArmatureFile = "wall/bingyuan.ExportJson";
constexpr float kSnapshotAt = 0.5f; // seconds: everything has drawn at least once
} // namespace

GalleryScene* GalleryScene::create() {
    auto* scene = new GalleryScene();
    return finishCreate(scene, scene->init());
}

GalleryScene::~GalleryScene() {
    // Counterpart of the addArmatureFileInfo call in init: the manager is shared by the process,
    // so the entry would otherwise outlast this scene. Both calls must name the same file.
    ArmatureDataManager::getInstance().removeArmatureFileInfo(kArmatureFile);
}

bool GalleryScene::init() {
    if (!Scene::init()) return false;
    const Size win = Director::getInstance()->getWinSize();
    addChild(LayerColor::create({40, 60, 90, 255}));

    LabelBMFont* title = LabelBMFont::create("Widget gallery", kFont);
    title->setScale(1.4f);
    title->setPosition(win.width / 2, win.height - 80);
    addChild(title);

    // The escapes are UTF-8 bytes, so this label mixes ASCII with multi-byte characters. A hex
    // escape swallows every hex digit that follows it, so the character after each one must not be
    // a digit or a letter from a to f.
    LabelTTF* names = LabelTTF::create(
        "Player \xE5\x90\x8D\xE5\xAD\x97 \xE3\x83\x8A\xE3\x83\xA0 Fran\xC3\xA7ois", "Arial", 42.75f);
    names->setPosition(win.width / 2, win.height - 190);
    addChild(names);

    LabelBMFont* wrapped =
        LabelBMFont::create("A bitmap-font label wrapped at 900 points, centred line by line.", kFont, 900.0f,
                            TextAlignment::Center);
    wrapped->setColor({255, 230, 120});
    wrapped->setPosition(win.width / 2, win.height - 320);
    addChild(wrapped);

    // Two buttons; the second is disabled.
    MenuItemImage* press =
        MenuItemImage::create("common/red_btn.png", "common/red_btn.png",
                              [this](MenuItem*) { setStatus("pressed " + std::to_string(++presses_)); });
    press->setPosition(-200, 450);
    LabelBMFont* pressLabel = LabelBMFont::create("Press", kFont);
    pressLabel->setPosition(press->getContentSize().width / 2, press->getContentSize().height / 2);
    press->addChild(pressLabel);
    MenuItemImage* disabled = MenuItemImage::create("common/red_btn.png", "common/red_btn.png");
    disabled->setEnabled(false);
    disabled->setColor({120, 120, 120});
    disabled->setPosition(200, 450);
    Menu* menu = Menu::create({press, disabled});
    // One lower than the edit box's -128, so the two never share a touch priority.
    menu->setTouchPriority(-129);
    addChild(menu, 5);

    // A scroll view of ten cards, the top showing first.
    ScrollView* list = ScrollView::create({460, 600});
    list->setPosition(40, 180);
    const float pitch = 130.0f;
    // Ten cards at a pitch of 130 make 1300 units of content behind a window 600 high, so the list
    // has to scroll.
    const float contentHeight = pitch * 10;
    list->setContentSize({460, contentHeight});
    for (int i = 0; i < 10; ++i) {
        LayerColor* card =
            LayerColor::create({static_cast<std::uint8_t>(70 + 15 * i), 110, 160, 255}, 440, 110);
        // y grows upwards, so the first card gets the highest position: 1300 - 130 + 10 = 1180,
        // and the tenth gets 10. Cards are 110 high, which leaves a gap of 20 between them.
        card->setPosition(10, contentHeight - pitch * static_cast<float>(i + 1) + 10);
        LabelBMFont* text = LabelBMFont::create("Card " + std::to_string(i + 1), kFont);
        text->setPosition(220, 55);
        card->addChild(text);
        list->getContainer()->addChild(card);
    }
    // 600 - 1300 = -700 moves the content down until its top edge meets the top of the window; an
    // offset of 0 would show the last cards first.
    list->setContentOffset({0, 600 - contentHeight});
    addChild(list);

    EditBox* box = EditBox::create({520, 100}, Sprite::create("playerInfo/input_bg.png"));
    box->setPosition(win.width / 2, 1080);
    box->setFont("Arial", 50);
    box->setPlaceholderFont("Arial", 50);
    box->setPlaceHolder("Type a name");
    box->setPlaceholderFontColor({150, 150, 150});
    box->setFontColor({40, 40, 60});
    box->setMaxLength(12);
    box->setDelegate(this);
    box->setTouchPriority(-128);
    addChild(box, 5);
    // Comes after the delegate, the fonts and the length limit are set, so text typed from the
    // start already obeys them and reaches this scene without a tap on the box.
    box->openKeyboard();

    progress_ = ProgressTimer::create(Sprite::create("tasks/progress_full.png"));
    // The bar is optional: without it the scene still comes up, and update makes the same check
    // before it sets a percentage.
    if (progress_) {
        progress_->setMidpoint({0, 1});
        progress_->setBarChangeRate({1, 0});
        progress_->setPosition(540, 860);
        Sprite* back = Sprite::create("tasks/progress_bg.png");
        if (back) {
            back->setPosition(540, 860);
            addChild(back);
        }
        addChild(progress_);
    }

    sparks_ = ParticleSystem::create("lizi/getcoin.plist");
    sparks_->setPosition(780, 620);
    addChild(sparks_, 6);

    // Has to come before Armature::create, which is given only a name and no file to load it from.
    ArmatureDataManager::getInstance().addArmatureFileInfo(kArmatureFile);
    Armature* pillar = Armature::create("bingyuan");
    pillar->setScale(0.3f);
    pillar->setPosition(960, 330);
    pillar->getAnimation()->playWithIndex(0);
    addChild(pillar);

    // As large as the window but shown at a fifth of that size, so a 1080 x 1920 window gives a
    // picture of 216 x 384. It is filled later, by update.
    snapshot_ = RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
    snapshot_->setScale(0.2f);
    snapshot_->setPosition(700, 330);
    addChild(snapshot_);

    status_ = LabelBMFont::create("ready", kFont);
    status_->setPosition(win.width / 2, 1260);
    addChild(status_, 10);

    scheduleUpdate();
    return true;
}

void GalleryScene::update(float dt) {
    elapsed_ += dt;
    // 40 percent a second, starting over every 2.5 seconds: at 3 seconds 120 wraps to 20.
    if (progress_) progress_->setPercentage(std::fmod(elapsed_ * 40.0f, 100.0f));
    // The coin burst is short: start it again now and then so that it always shows.
    if (sparks_->isFinished()) sparks_->resetSystem();
    if (!snapped_ && elapsed_ >= kSnapshotAt) {
        // Set before drawing and never cleared, so the snapshot is taken once, in the first frame
        // at or past kSnapshotAt.
        snapped_ = true;
        snapshot_->begin({0, 0, 0, 255});
        snapshot_->render(this);
        snapshot_->end();
    }
}

void GalleryScene::editBoxTextChanged(EditBox*, const std::string& text) {
    setStatus("typing " + text);
}

void GalleryScene::editBoxReturn(EditBox* box) {
    setStatus("name " + box->getText());
}

void GalleryScene::setStatus(const std::string& text) {
    // The label is made near the end of init, after the keyboard is opened. A report that came
    // before then would find a null pointer and is dropped.
    if (status_) status_->setString(text);
}

} // namespace gallery

/*
 * Builds the profile panel from stored settings and runs the change of name. The change button
 * enables the edit box, editBoxReturn tidies what was typed, and the confirm button compares it
 * with the stored name and sends it to the filter if it differs. The reply is cut and checked
 * again before it is saved. Each finished change ends in showName, which puts the box and the two
 * name buttons back into their viewing state.
 */
#include "game/online/PlayerInfoLayer.h"

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Utf8.h"
#include "engine/io/HttpResponse.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Sprite.h"
#include "game/app/AppState.h"
#include "game/app/CommFunc.h"
#include "game/app/GameApplication.h"
#include "game/app/NotificationNames.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/host/HostServices.h"
#include "game/kit/BlackBackLayer.h"
#include "game/kit/ScreenParts.h"
#include "game/online/ServerReplies.h"
#include "game/online/ServerRequest.h"
#include "game/online/ServerUrls.h"

#include <string>

namespace game {

namespace {

using Keys = SettingsKeys;

constexpr float kFadeArgument = 3.0f;
constexpr float kTitleLift = 8.0f; // of 1920
// From here on the gaps, lifts and shifts are added to picture sizes as they are; only kTitleLift
// is scaled with the window height.
constexpr float kCoinBoxGap = 14.4f;
constexpr float kCoinTextShift = 42.75f;
constexpr float kCoinTextScale = 0.8f;
constexpr float kCoinPictureScale = 0.7f;
constexpr float kExpFrameGap = 86.4f;
constexpr float kLevelScale = 0.85f;
constexpr float kLevelDrop = 4.8f;
constexpr float kExpBarLift = 33.6f;
constexpr float kNameFrameLift = 69.6f;
constexpr float kNameTitleScale = 0.85f;
constexpr float kNameTitleDrop = 2.4f;
constexpr float kEditBoxGap = 43.2f;
constexpr float kNameFontSize = 50.0f;
constexpr float kCloseInset = 0.4f; // of the button's size, from the panel's upper right corner
constexpr float kNameButtonLift = 24.0f;
constexpr const char* kNameFont = "Arial";
constexpr const char* kNameButtonFile = "playerInfo/btn_setName.png";
constexpr const char* kCloseFile = "playerInfo/btn_close.png";

// The text tables write a line break as a backslash and an "n"; a toast shows a real one.
std::string toastText(const char* key) {
    std::string text = ScreenParts::text(key);
    // Each two-character mark shrinks to a single line break, so the next search can start one
    // position further on, just behind the break it has put in.
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    return text;
}

std::string storedName() {
    return UserDefault::getStrCfgByKey(Keys::KEY_NAME);
}

engine::Sprite* centred(engine::Node* parent, const char* file, float x, float y) {
    engine::Sprite* sprite = ScreenParts::picture(file);
    sprite->setPosition(x, y);
    parent->addChild(sprite);
    return sprite;
}

// The change and confirm buttons share one picture for both the normal and the pressed state and
// differ only in label and tag; the tag is what menuCallback later acts on.
engine::MenuItemImage* nameButton(PlayerInfoLayer* layer, const char* textKey, int tag) {
    engine::MenuItemImage* item =
        engine::MenuItemImage::create(kNameButtonFile, kNameButtonFile, layer, &PlayerInfoLayer::doMenu);
    item->setTag(tag);
    const engine::Size size = item->getContentSize();
    engine::LabelBMFont* label = ScreenParts::label(ScreenParts::text(textKey), "font_3.fnt");
    label->setPosition(size.width / 2, size.height / 2);
    item->addChild(label);
    return item;
}

} // namespace

PlayerInfoLayer* PlayerInfoLayer::create() {
    auto* layer = new PlayerInfoLayer();
    return finishCreate(layer, layer->init());
}

bool PlayerInfoLayer::init() {
    if (!Layer::init()) return false;
    setTouchPriority(ScreenParts::kModalTouchPriority);
    setTouchEnabled(true);
    addChild(BlackBackLayer::create(kFadeArgument));
    setKeypadEnabled(true);
    initSprite();
    return true;
}

// Places the panel's parts by their centres. Title, coin box and experience frame hang from the
// top edge, each measured from the one above it, so a change to one moves those below. The name
// frame is measured from the bottom edge instead, and the name buttons follow it.
void PlayerInfoLayer::initSprite() {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    engine::Sprite* panel = centred(this, "playerInfo/bg.png", window.width / 2, window.height / 2);
    panel->setTag(kBackgroundTag);
    const engine::Size box = panel->getContentSize();

    engine::LabelBMFont* title = ScreenParts::label(ScreenParts::text("playerinfo"), "font_1.fnt");
    const float titleHeight = title->getContentSize().height;
    title->setPosition(box.width / 2, box.height - titleHeight +
                                          kTitleLift * window.height / GameApplication::kDesignHeight);
    panel->addChild(title);

    // Coins.
    engine::Sprite* coinBox = ScreenParts::picture("common/num_bg.png");
    const engine::Size coinSize = coinBox->getContentSize();
    // Both half heights are subtracted because positions are centres. With a title 40 high and a
    // box 60 high, the centres lie 14.4 + 20 + 30 = 64.4 apart, which leaves 14.4 between the
    // edges.
    coinBox->setPosition(box.width / 2,
                         title->getPositionY() - kCoinBoxGap - titleHeight / 2 - coinSize.height / 2);
    panel->addChild(coinBox);
    engine::LabelBMFont* coins = ScreenParts::label(
        std::to_string(UserDefault::getIntCfgByKey(Keys::USERDATA_BIAONUM, 0)), "font_2.fnt");
    coins->setScale(kCoinTextScale);
    coins->setPosition(coinSize.width / 2 - kCoinTextShift, coinSize.height / 2);
    coinBox->addChild(coins);
    engine::Sprite* coin = ScreenParts::picture("common/sp_biao.png");
    coin->setScale(kCoinPictureScale);
    coin->setPosition(coinSize.width - coin->getContentSize().width / 2, coinSize.height / 2);
    coinBox->addChild(coin);

    // Level and experience.
    engine::Sprite* expFrame = ScreenParts::picture("playerInfo/exp_frame.png");
    const engine::Size frameSize = expFrame->getContentSize();
    expFrame->setPosition(box.width / 2, coinBox->getPositionY() - kExpFrameGap - coinSize.height / 2 -
                                             frameSize.height / 2);
    panel->addChild(expFrame);
    engine::LabelBMFont* level = ScreenParts::label(
        "Lv." + std::to_string(UserDefault::getIntCfgByKey(Keys::KEY_HERO_LV, 0)), "font_2.fnt");
    level->setScale(kLevelScale);
    level->setPosition(frameSize.width / 2,
                       frameSize.height - level->getContentSize().height / 2 - kLevelDrop);
    expFrame->addChild(level);
    engine::Sprite* bar = ScreenParts::picture("playerInfo/exp_bg.png");
    const engine::Size barSize = bar->getContentSize();
    bar->setPosition(frameSize.width / 2, barSize.height / 2 + kExpBarLift);
    expFrame->addChild(bar);
    const int experience = UserDefault::getIntCfgByKey(Keys::KEY_HERO_EXP, 0);
    const float cell = barSize.height;
    // The cells are squares as high as the bar, and the width they leave is shared among the nine
    // gaps between them. A bar of 450 by 36 gives (450 - 360) / 9 = 10, with centres at 18, 64 and
    // so on up to 432, so the last cell ends exactly at 450.
    const float gap = (barSize.width - kExpCells * cell) / (kExpCells - 1);
    for (int i = 0; i < kExpCells; ++i) {
        engine::Sprite* empty =
            centred(bar, "playerInfo/exp_null.png", cell / 2 + (cell + gap) * i, cell / 2);
        empty->setTag(i);
        // An experience of 3 fills cells 0, 1 and 2. Zero or less fills none, and 10 or more fills
        // all ten without drawing beyond the bar.
        if (i < experience) {
            const engine::Size emptySize = empty->getContentSize();
            centred(empty, "playerInfo/exp_full.png", emptySize.width / 2, emptySize.height / 2);
        }
    }

    // Name.
    engine::Sprite* nameFrame = ScreenParts::picture("playerInfo/name_frame.png");
    const engine::Size nameSize = nameFrame->getContentSize();
    nameFrame->setPosition(box.width / 2, nameSize.height / 2 + kNameFrameLift);
    panel->addChild(nameFrame);
    engine::LabelBMFont* nameTitle = ScreenParts::label(ScreenParts::text("title_name"), "font_2.fnt");
    nameTitle->setScale(kNameTitleScale);
    const float nameTitleHeight = nameTitle->getContentSize().height;
    nameTitle->setPosition(nameSize.width / 2, nameSize.height - nameTitleHeight / 2 - kNameTitleDrop);
    nameFrame->addChild(nameTitle);
    engine::Sprite* input = ScreenParts::picture("playerInfo/input_bg.png");
    const engine::Size inputSize = input->getContentSize();
    pEditBox = engine::EditBox::create(inputSize, input);
    pEditBox->setPosition(nameSize.width / 2, nameTitle->getPositionY() - nameTitleHeight / 2 - kEditBoxGap -
                                                  inputSize.height / 2);
    pEditBox->setFont(kNameFont, kNameFontSize);
    pEditBox->setPlaceholderFont(kNameFont, kNameFontSize);
    pEditBox->setPlaceholderFontColor({255, 255, 255});
    pEditBox->setMaxLength(kNameMaxChars);
    pEditBox->setInputMode(engine::EditBox::InputMode::Any);
    pEditBox->setInputFlag(engine::EditBox::InputFlag::Sensitive);
    pEditBox->setReturnType(engine::EditBox::ReturnType::Default);
    // The stored name goes in as placeholder only, so the box's text stays empty until something
    // is typed or showName or editBoxReturn sets it. menuCallback therefore has to treat an empty
    // text as no change.
    pEditBox->setPlaceHolder(storedName());
    pEditBox->setTouchPriority(ScreenParts::kModalTouchPriority);
    pEditBox->setDelegate(this);
    // Viewing is the starting state: the box takes no input until the change button enables it.
    pEditBox->setEnabled(false);
    nameFrame->addChild(pEditBox, kEditBoxZ);

    // Buttons.
    engine::MenuItemImage* close =
        engine::MenuItemImage::create(kCloseFile, kCloseFile, this, &PlayerInfoLayer::doMenu);
    const engine::Size closeSize = close->getContentSize();
    close->setPosition(box.width - kCloseInset * closeSize.width,
                       box.height - kCloseInset * closeSize.height);
    close->setTag(kCloseTag);
    engine::MenuItemImage* change = nameButton(this, "btn_alter", kChangeTag);
    engine::MenuItemImage* confirm = nameButton(this, "btn_sure", kConfirmTag);
    // The frame's centre less half its height is its lower edge, so the button's own lower edge
    // ends up 24 above that. Both buttons get this same spot, which works because only one of them
    // is visible at a time.
    const float buttonY = nameFrame->getPositionY() - nameSize.height / 2 +
                          change->getContentSize().height / 2 + kNameButtonLift;
    change->setPosition(box.width / 2, buttonY);
    confirm->setPosition(box.width / 2, buttonY);
    confirm->setVisible(false);
    pChangeButton = change;
    pConfirmButton = confirm;
    engine::Menu* menu = engine::Menu::create({close, change, confirm});
    // With the menu at the panel's origin, the item positions above count as panel coordinates.
    menu->setPosition(0, 0);
    menu->setTouchPriority(ScreenParts::kMenuTouchPriority);
    panel->addChild(menu, kMenuZ, kMenuTag);
}

void PlayerInfoLayer::onEnter() {
    Layer::onEnter();
    // There may be no current app state, in which case the flags are skipped. Otherwise bInInfo
    // and bInMain are switched together, and onExit switches them back without remembering their
    // earlier values.
    if (AppState* state = AppState::current()) {
        state->bInInfo = true;
        state->bInMain = false;
    }
}

void PlayerInfoLayer::onExit() {
    Layer::onExit();
    if (AppState* state = AppState::current()) {
        state->bInInfo = false;
        state->bInMain = true;
    }
}

bool PlayerInfoLayer::ccTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void PlayerInfoLayer::keyBackClicked() {
    close();
}

void PlayerInfoLayer::close() {
    // Removal may drop the last reference; the notification goes out after it, as the menu expects.
    engine::RefPtr<PlayerInfoLayer> keep(this);
    // Removal takes the layer off the stage and so runs onExit first; observers of the
    // notification find bInMain set again.
    removeFromParentAndCleanup(true);
    engine::NotificationCenter::getInstance()->postNotification(notify::kExitInfo);
}

// Every button of the panel comes through here: the click sound and the animation start now, and
// the action itself is left to menuCallback, which is handed to the animation.
void PlayerInfoLayer::doMenu(engine::Node* item) {
    ScreenParts::playEffect(ScreenParts::kClickSound);
    CommFunc::doBlackAnim(item, this, &PlayerInfoLayer::menuCallback, nullptr, 0.0f);
}

void PlayerInfoLayer::menuCallback(engine::Node* item) {
    switch (item->getTag()) {
    case kCloseTag:
        // The button may still have actions from its press animation; they are stopped before the
        // layer that holds it is removed.
        item->stopAllActions();
        close();
        break;
    case kChangeTag:
        // The box has been disabled until now, so it is enabled before the keyboard is opened for
        // it. The placeholder is then emptied so that the old name does not show behind the new
        // one.
        pEditBox->setEnabled(true);
        pEditBox->openKeyboard();
        pEditBox->setPlaceHolder("");
        pChangeButton->setVisible(false);
        pConfirmButton->setVisible(true);
        break;
    case kConfirmTag: {
        // Disabling ends the editing, so the return rules have run on the text read here.
        pEditBox->setEnabled(false);
        const std::string text = pEditBox->getText();
        const std::string name = storedName();
        // Nothing typed leaves the stored name in the box (the return rules put it there): nothing to send.
        if (!text.empty() && text != name) {
            filterName(text.c_str());
            // Leaves the confirm button showing; the buttons change back when the filter's reply
            // reaches showName.
            break;
        }
        UserDefault::saveDataByKeyValue(Keys::KEY_NAME, name.c_str());
        showName(name);
        break;
    }
    default:
        break;
    }
}

void PlayerInfoLayer::editBoxTextChanged(engine::EditBox*, const std::string& text) {
    // Bytes are counted here, while the box itself limits characters. Four characters of three
    // bytes make 12 bytes and bring up the toast, although cutName still keeps a text of exactly
    // 12 whole.
    if (text.size() >= kNameBytes) HostServices::get().doReactiveToast(toastText("name_limit"));
}

void PlayerInfoLayer::editBoxReturn(engine::EditBox* box) {
    std::string text = box->getText();
    if (text.empty())
        text = storedName();
    else
        text = cutName(text);
    // Checked after the cut, because cutting can leave nothing but spaces: eleven spaces and one
    // three-byte character are 14 bytes, the last character does not fit, and the stored name
    // takes the place of the blank rest.
    if (!isKong(text.c_str())) text = storedName();
    box->setText(text);
}

// False means blank, for an empty text as well as for one of spaces only; the callers negate it to
// fall back on the stored name. A tab counts as content.
bool PlayerInfoLayer::isKong(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c != ' ') return true;
    }
    return false;
}

std::string PlayerInfoLayer::cutName(const std::string& text) {
    // Weights matter only for longer texts, so one of up to 12 bytes is returned untouched even if
    // it holds bytes that would weigh 3.
    if (text.size() <= kNameBytes) return text;
    std::size_t end = 0;
    int weight = 0;
    while (end < text.size()) {
        const auto byte = static_cast<unsigned char>(text[end]);
        const bool narrow = byte >= 1 && byte <= 126;
        const std::size_t length = narrow ? 1 : engine::Utf8::sequenceLength(text, end);
        // A whole character weighs its bytes, as the game server counts them; any other byte weighs 3.
        const int step = narrow ? 1 : length > 1 ? static_cast<int>(length) : 3;
        // Stops at the first character that does not fit instead of skipping it, so the result is
        // always a beginning of the text. Two letters and four three-byte characters weigh 2 + 3 +
        // 3 + 3 = 11, the fourth would make 14, and 11 bytes are kept. Each pass adds at least 1
        // to the weight, so the loop ends after at most 12 characters.
        if (weight + step > kNameWeight) break;
        weight += step;
        end += length;
    }
    return text.substr(0, end);
}

void PlayerInfoLayer::filterName(const char* name) {
    ENGINE_LOG("------ filterName");
    std::string url = ServerUrls::nameFilter(name);
    ENGINE_LOG("  -- url %s", url.c_str());
    // The address is moved into the request, so it has to be logged before this call.
    ServerRequest::send(std::move(url), this,
                        [this](const engine::HttpResponse& response) { onFilterNameCallback(response); });
}

void PlayerInfoLayer::onFilterNameCallback(const engine::HttpResponse& response) {
    ENGINE_LOG("----response");
    // Closed meanwhile: the player left the change, so its answer stores and shows nothing.
    if (!isRunning()) return;
    if (!ServerReplies::succeeded(response)) {
        ENGINE_LOG("----response 2");
        ENGINE_LOG("error buffer: %s", response.errorText.c_str());
        HostServices::get().doReactiveToast(toastText("worldrace_des"));
        // Puts the stored name back over the typed one, which is lost; the player has to press
        // change and type it again.
        showName(storedName());
        return;
    }
    ENGINE_LOG("----response suc");
    ENGINE_LOG("=== responsedata %s", response.body.c_str());
    // A filter may answer more than a player could type; the stored name obeys the typing rule.
    std::string name = cutName(ServerReplies::readFilteredName(response));
    ENGINE_LOG("======== name %s", name.c_str());
    // An empty or blank answer, like a blank entry by the player, keeps the old name. As in
    // editBoxReturn, the check follows the cut.
    if (!isKong(name.c_str())) name = storedName();
    UserDefault::saveDataByKeyValue(Keys::KEY_NAME, name.c_str());
    showName(name);
}

// Setting the text as well as the placeholder matters for the next change: if the player confirms
// without typing, the text equals the stored name and menuCallback sends nothing. The box is not
// disabled here, since the confirm button has already done that before either path leads to this
// call.
void PlayerInfoLayer::showName(const std::string& name) {
    pEditBox->setText(name);
    pEditBox->setPlaceHolder(name);
    pConfirmButton->setVisible(false);
    pChangeButton->setVisible(true);
}

} // namespace game

/*
 * Gives the screens their shared helpers for language, calendar days, string splitting, frame
 * animations and button presses. Texts and pictures start from the device language, which picks a
 * set of file suffixes, and fall back to English. Days are stored as dashed text and read back
 * through the string splitter. The frame animations differ in the names they list; one common
 * function turns the list into an action. The state they lean on lies in the replaceable clock,
 * the protected settings and the app state, whose theme selects the spring pictures.
 */
#include "game/app/CommFunc.h"

#include "engine/actions/Animate.h"
#include "engine/actions/Animation.h"
#include "engine/actions/CallFuncN.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/TintTo.h"
#include "engine/base/Log.h"
#include "engine/data/Value.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Language.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/app/AppState.h"
#include "game/app/UserDefault.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <limits>
#include <vector>

namespace game {

namespace {

// What a stored day that cannot be read counts as: long past, so never today.
constexpr CommFunc::Day kFallbackDay{2000, 2, 21};

// A static inside the function is built at first use, so the order in which source files
// initialise does not matter. Left empty, it stands for the local clock.
CommFunc::Clock& clockHook() {
    static CommFunc::Clock clock;
    return clock;
}

CommFunc::Day localToday() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts years from 1900 and months from 0: 115, 2, 7 becomes 2015, 3, 7.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// 2^32 - 1 runs are years of play at any frame delay: an endless frame animation that is still an Animate.
constexpr unsigned kLoopsWithoutEnd = std::numeric_limits<unsigned>::max();

// An empty result is what getLocalizable takes as a missing text. The suffix "zh" reads
// Data/Localizable_zh.plist.
std::string textOf(const char* table, const char* key) {
    char path[64];
    std::snprintf(path, sizeof path, "Data/Localizable_%s.plist", table);
    return engine::FileUtils::getInstance().createDictionaryWithContentsOfFile(path)->textForKey(key);
}

// The order of names is the order of play, and a name listed twice holds its picture for two
// delays. With restore set, the sprite returns to its earlier frame at the end.
engine::Animate* animateFrames(const std::vector<std::string>& names, float delay, bool loop, bool restore) {
    engine::Animation* animation = engine::Animation::create();
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    for (const std::string& name : names)
        animation->addSpriteFrame(cache.getSpriteFrameByName(name));
    animation->setDelayPerUnit(delay);
    animation->setLoops(loop ? kLoopsWithoutEnd : 1);
    animation->setRestoreOriginalFrame(restore);
    return engine::Animate::create(animation);
}

} // namespace

CommFunc::Language CommFunc::getLanguage() {
    switch (engine::Language::current()) {
    case engine::Language::Kind::Chinese:
        return Language::Chinese;
    case engine::Language::Kind::Japanese:
        return Language::Japanese;
    default:
        return Language::English;
    }
}

const CommFunc::LanguageFiles& CommFunc::getLanguageFiles(Language language) {
    // Chinese is the one language whose text and picture suffixes differ: "zh" for texts, "cn" for
    // pictures. The entries are static, so the returned references stay valid.
    static const LanguageFiles chinese{"zh", "cn", "Data/tasks.plist"};
    static const LanguageFiles japanese{"ja", "ja", "Data/tasks_ja.plist"};
    static const LanguageFiles english{"en", "en", "Data/tasks_en.plist"};
    switch (language) {
    case Language::Chinese:
        return chinese;
    case Language::Japanese:
        return japanese;
    default:
        return english;
    }
}

void CommFunc::setClock(Clock clock) {
    clockHook() = std::move(clock);
}

CommFunc::Day CommFunc::today() {
    return clockHook() ? clockHook()() : localToday();
}

// Each character of delim separates by itself; delim is not matched as a whole. "a||b|" with "|"
// takes "a" from 0 to 1, skips to 3, takes "b" up to 4 and finds no further start.
engine::Value* CommFunc::stringSplit(const std::string& text, const char* delim) {
    engine::Value* pieces = engine::Value::createArray();
    // A null delim means no separators, so a non-empty text comes back as one piece.
    const std::string separators = delim ? delim : "";
    std::size_t start = text.find_first_not_of(separators);
    while (start != std::string::npos) {
        std::size_t end = text.find_first_of(separators, start);
        // For the last piece end may be npos; substr then stops at the end of the text, and the
        // next search from npos finds nothing, which ends the loop.
        pieces->append(engine::Value::makeString(text.substr(start, end - start)));
        start = text.find_first_not_of(separators, end);
    }
    return pieces;
}

const char* CommFunc::saveCurData(const char* key) {
    Day now = today();
    char text[32];
    // The dashes are what isTheSameDay splits on, so the two must change together.
    std::snprintf(text, sizeof text, "%d-%02d-%02d", now.year, now.month, now.day);
    UserDefault::saveDataByKeyValue(key, text);
    return key;
}

// With save set this works as a once-a-day test: the first call on a new day answers false and
// stores the day, and later calls that day answer true.
bool CommFunc::isTheSameDay(const char* key, bool save) {
    Day stored = kFallbackDay;
    if (engine::Value* value = UserDefault::getDataByKey(key)) {
        engine::Value* parts = stringSplit(value->text(), "-");
        // "2015-03-07" gives 2015, 3, 7, while "2015-03" has two parts and leaves the fallback day
        // in place. Parts after the third are ignored.
        if (parts->size() >= 3)
            stored = {parts->at(0)->intValue(), parts->at(1)->intValue(), parts->at(2)->intValue()};
    }
    // Tests equality, not order, so a stored day in the future also counts as a different day.
    if (stored == today()) {
        ENGINE_LOG("同一天");
        return true;
    }
    ENGINE_LOG("不同天");
    if (save) saveCurData(key);
    return false;
}

engine::Value* CommFunc::getLocalizable(const char* key) {
    if (key == nullptr) key = "";
    Language language = getLanguage();
    std::string text = textOf(getLanguageFiles(language).textSuffix, key);
    // The language test spares an English device a second read of the same table.
    if (text.empty() && language != Language::English)
        text = textOf(getLanguageFiles(Language::English).textSuffix, key);
    if (text.empty()) text = key;
    return engine::Value::createString(std::move(text));
}

std::string CommFunc::getLocalizableFont(const char* name) {
    return std::string("fonts/") + name;
}

std::string CommFunc::GetLanFileName(const char* base) {
    const char* suffix = getLanguageFiles().pictureSuffix;
    // The order decides when both files exist: the png wins. For "title" on a Chinese device the
    // tries are title_cn.png and title_cn.jpg, then title_en.png is returned.
    for (const char* extension : {"png", "jpg"}) {
        std::string name = std::string(base) + "_" + suffix + "." + extension;
        if (engine::Sprite::create(name)) return name;
    }
    return std::string(base) + "_en.png";
}

engine::Animate* CommFunc::createAnimate(const char* prefix, int count, float delay, bool loop) {
    std::vector<std::string> names;
    char name[256];
    // Numbering starts at 1 and the underscore is added here: "hero" with count 3 lists hero_1.png
    // to hero_3.png. A count of 0 lists nothing.
    for (int i = 1; i <= count; ++i) {
        std::snprintf(name, sizeof name, "%s_%d.png", prefix, i);
        names.emplace_back(name);
    }
    return animateFrames(names, delay, loop, false);
}

engine::Animate* CommFunc::createAnimateWithFrameName1(const char* prefix, int count, float delay, bool loop,
                                                       int first) {
    std::vector<std::string> names;
    char name[256];
    // No underscore is added, so the prefix must bring its own. With first 4 and count 3 the
    // numbers are 4, 5 and 6.
    for (int i = first; i < first + count; ++i) {
        std::snprintf(name, sizeof name, "%s%d.png", prefix, i);
        names.emplace_back(name);
    }
    return animateFrames(names, delay, loop, true);
}

void CommFunc::doTanAnim(engine::Node* node, std::function<void(engine::Node*)> callback) {
    // Ignoring a busy node keeps a double press from running the callback twice. Any action
    // counts, so a node with an endless animation does not respond, and its callback is not
    // called. The scale ends at 1.0 whatever it was before.
    if (node == nullptr || node->getNumberOfRunningActions() > 0) return;
    node->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.2f), engine::ScaleTo::create(0.1f, 0.9f),
                                 engine::ScaleTo::create(0.1f, 1.1f), engine::ScaleTo::create(0.03f, 1.0f),
                                 engine::CallFuncN::create(std::move(callback))));
}

// Without a busy test, two quick presses run two sequences and call back twice. With no extra and
// a delay of 0.5, the callback comes after 0.1 + 0.1 + 0.5 = 0.7 s. The node is left white
// whatever its tint was.
void CommFunc::doBlackAnim(engine::Node* node, std::function<void(engine::Node*)> callback,
                           engine::FiniteTimeAction* extra, float delay) {
    if (node == nullptr) return;
    // A null extra is skipped by the sequence.
    node->runAction(engine::Sequence::create(
        engine::TintTo::create(0.1f, 150, 150, 150), engine::TintTo::create(0.1f, 255, 255, 255), extra,
        engine::DelayTime::create(delay), engine::CallFuncN::create(std::move(callback))));
}

engine::Menu* CommFunc::createBackgroundTarget() {
    engine::Size window = engine::Director::getInstance()->getWinSize();
    engine::Sprite* cover = engine::Sprite::create();
    // The rectangle gives the untextured sprite its size, and with it the item's touch area; zero
    // opacity then hides it without shrinking that area.
    cover->setTextureRect(engine::Rect(0, 0, window.width, window.height));
    cover->setOpacity(0);
    engine::MenuItemSprite* item = engine::MenuItemSprite::create(cover);
    item->setPosition(engine::Point(window.width / 2, window.height / 2));
    engine::Menu* menu = engine::Menu::createWithItem(item);
    menu->setPosition(engine::Point(0, 0));
    return menu;
}

namespace {

// Once through the cached frames "<prefix><number>.png" for each number, delay seconds each.
engine::Animate* animateNumbered(const std::string& prefix, const std::vector<int>& numbers, float delay) {
    std::vector<std::string> names;
    names.reserve(numbers.size());
    for (int number : numbers)
        names.push_back(prefix + std::to_string(number) + ".png");
    return animateFrames(names, delay, false, false);
}

// "spring<theme>_<count>_".
std::string springPrefix(int theme, int count) {
    return "spring" + std::to_string(theme) + "_" + std::to_string(count) + "_";
}

} // namespace

engine::Animate* CommFunc::createHeroTouchAnimate(const char* prefix, float delay) {
    // Frame 3 is listed twice to hold that pose: at a delay of 0.05 the bounce lasts 0.2 s, half
    // of it on frame 3.
    return animateNumbered(std::string(prefix) + "_", {1, 2, 3, 3}, delay);
}

bool CommFunc::isRotateAnim(int hero) {
    // A new hero with spinning frames must be added here; a number not listed, such as 6, answers
    // false.
    constexpr std::array<int, 13> kSpinning{5, 7, 8, 9, 11, 13, 14, 16, 18, 19, 21, 25, 26};
    return std::find(kSpinning.begin(), kSpinning.end(), hero) != kSpinning.end();
}

engine::Animate* CommFunc::createSpringAnimate(int count, float delay) {
    const AppState* app = AppState::current();
    // The null test comes first, so bInHelp is not read without an app state; both cases use theme
    // 0.
    const int theme = app == nullptr || app->bInHelp ? 0 : app->iThemeIndex;
    // Theme 3 with count 2 plays spring3_2_1.png onwards, seven frames ending on frame 1 again;
    // count 1 plays six.
    std::vector<int> numbers{1, 2, 3, 3, 4, 5, 1};
    // The last squeeze ends pressed down: the breaking follows it.
    if (count == 1) numbers.pop_back();
    return animateNumbered(springPrefix(theme, count), numbers, delay);
}

engine::Animate* CommFunc::createSpringZeroAnimate(int count, float delay) {
    const AppState* app = AppState::current();
    // Here a missing app state gives theme 1, and bInHelp is not consulted.
    const int theme = app == nullptr ? 1 : app->iThemeIndex;
    std::vector<int> numbers{1, 2, 3, 3, 4, 5, 6};
    // Theme 4 with count 0 runs from spring4_0_1.png to spring4_0_7.png, eight frames with the
    // doubled third, so it lasts one delay longer than the other themes.
    if (theme == 4) numbers.push_back(7);
    return animateNumbered(springPrefix(theme, count), numbers, delay);
}

} // namespace game

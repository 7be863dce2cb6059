#include "game/app/GameApplication.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/io/SettingsStore.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FrameThread.h"
#include "game/app/Analytics.h"
#include "game/app/HeroRoster.h"
#include "game/app/SettingsKeys.h"
#include "game/app/TaskTable.h"
#include "game/app/UserDefault.h"
#include "game/host/HostServices.h"
#include "game/resources/SoundManager.h"

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace game {

namespace {

using Keys = SettingsKeys;

constexpr std::size_t kPlayerNameLength = 12;
constexpr int kSoundOn = 1;
constexpr const char* kNoPendingReport = "-1";
constexpr const char* kSaveFailedToast =
    "Progress cannot be saved: the device storage is full or not writable.";

// Once per session, whichever thread fails.
std::atomic<bool>& saveFailureShown() {
    static std::atomic<bool> shown{false};
    return shown;
}

void setHeroFlags(int hero, bool value) {
    UserDefault::saveBoolCf(Keys::heroLock(hero).c_str(), value);
    UserDefault::saveBoolCf(Keys::heroNew(hero).c_str(), value);
}

// Unlocked by the player's level or task progress, as the roster unlocks it.
bool earned(int hero, int level, int taskIndex) {
    const HeroRoster::Row* row = HeroRoster::find(hero);
    return row && ((row->type == HERO_TYPE_LEVEL && level >= row->need) ||
                   (row->type == HERO_TYPE_TASK && taskIndex >= row->need));
}

// One key the first start writes; the value is made only when it is written (the name asks the host).
struct Seed {
    std::string key;
    std::function<std::string()> value;
    int hero = 0; // the hero of a per-hero key
};

std::function<std::string()> text(std::string value) {
    return [value = std::move(value)] { return value; };
}

std::function<std::string()> flag(bool value) {
    return text(value ? "1" : "0");
}

// What the first start writes, in its order, but for the mark of a seeded store.
std::vector<Seed> firstStartSeeds() {
    std::vector<Seed> seeds = {
        {Keys::TAG_NEED_HELP, flag(true)},
        {Keys::USER_CURHERO, text("1")},
        {Keys::KEY_HERO_LV, text("1")},
        {Keys::KEY_HERO_EXP, text("0")},
        {Keys::HERO_COUNT, text(std::to_string(HeroRoster::kHeroCount))},
        {Keys::KEY_LOCKHERO_BYRESID, flag(true)},
        {Keys::USER_COUNT_FOR_ENTER_GAME, text("0")},
        {Keys::USER_KEY_HAS_EVALUTE, flag(false)},
    };
    for (const HeroRoster::Row& row : HeroRoster::rows()) {
        seeds.push_back({Keys::heroLock(row.hero), flag(row.hero == 1), row.hero});
    }
    seeds.push_back({Keys::USERDATA_BIAONUM, text("0")});
    // Cut by characters, so a multi-byte id never ends in half a character.
    seeds.push_back(
        {Keys::KEY_NAME,
         [] { return std::string(engine::Utf8::prefix(HostServices::get().getUDID(), kPlayerNameLength)); }});
    for (const HeroRoster::Row& row : HeroRoster::rows()) {
        seeds.push_back({Keys::heroNew(row.hero), flag(false), row.hero});
    }
    seeds.push_back({Keys::USER_KEY_TASK_TOTAL_COMPLETED, flag(false)});
    seeds.push_back({Keys::USER_KEY_TASK_CUR_COUNT, text("0")});
    seeds.push_back({Keys::USER_KEY_TASK_INDEX, text("0")});
    seeds.push_back({Keys::USER_KEY_TASK_CUR_NEED, text("0")});
    return seeds;
}

// Any logical key but the first-start mark reads intact: the store was seeded before.
bool anyKeyIntact() {
    for (const std::string& key : Keys::all()) {
        if (key != Keys::USER_KEY_FIRST && UserDefault::getDataByKey(key.c_str())) return true;
    }
    return false;
}

} // namespace

GameApplication::GameApplication(Analytics& analytics, std::string appKey, std::string channel,
                                 SceneFactory firstScene)
    : analytics_(analytics), appKey_(std::move(appKey)), channel_(std::move(channel)),
      firstScene_(std::move(firstScene)) {}

GameApplication::~GameApplication() {
    engine::SettingsStore::getInstance().drain();
    analytics_.end();
}

GameApplication* GameApplication::getInstance() {
    return dynamic_cast<GameApplication*>(engine::Application::getInstance());
}

bool GameApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    director->setAnimationInterval(kFrameInterval);
    director->setDesignResolutionSize({kDesignWidth, kDesignHeight}, engine::ResolutionPolicy::ShowAll);
    analytics_.start(appKey_, channel_);
    HostServices::get().doReactive(HostServices::kEventStartUp);
    if (firstScene_) director->runWithScene(firstScene_());
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    if (pSoundManager) pSoundManager->pauseBgMusic();
    analytics_.enterBackground();
    UserDefault::saveIntCf(Keys::USER_KEY_TASK_CUR_COUNT, iTaskCurCount);
    UserDefault::saveIntCf(Keys::USER_KEY_TASK_INDEX, iTaskIndex);
    // The app may be killed in the background without another word.
    engine::SettingsStore::getInstance().drain();
}

void GameApplication::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    analytics_.enterForeground();
    if (pSoundManager && pSoundManager->isMusicEnabled()) {
        pSoundManager->resumeBgMusic();
        engine::AudioEngine::getInstance().resumeAllEffects();
    }
}

void GameApplication::initSys() {
    watchSaves();
    bool soundOn = iMusicEnable.load(std::memory_order_acquire) == kSoundOn;
    {
        // One write for the settings of the start: a kill leaves the store as it was, never half seeded
        // or half upgraded.
        UserDefault::Batch batch;
        if (!UserDefault::getBoolCfgByKey(Keys::USER_KEY_FIRST, false)) {
            // Only a store with nothing intact in it is a first start; damage to the mark alone is not.
            if (anyKeyIntact()) {
                reseedDamaged(Keys::USER_KEY_FIRST);
            } else {
                seedFirstStart();
            }
        } else if (!UserDefault::getDataByKey(Keys::HERO_COUNT)) {
            // A lost count is damage, not an older store: the hero flags on intact lines are kept.
            reseedDamaged(Keys::HERO_COUNT);
        } else {
            int heroCount = UserDefault::getIntCfgByKey(Keys::HERO_COUNT, 0);
            if (heroCount < HeroRoster::kHeroCount) upgradeHeroes(heroCount);
        }
        UserDefault::saveBoolCf(Keys::KEY_MUSIC, soundOn);
        UserDefault::saveBoolCf(Keys::KEY_EFFECT, soundOn);
        // Anything but a non-zero number (an address of an unsent report included) means nothing is pending.
        if (UserDefault::getIntCfgByKey(Keys::KEY_TIJIAO, 0) == 0) {
            UserDefault::saveDataByKeyValue(Keys::KEY_TIJIAO, kNoPendingReport);
        }
    }

    resetToInitialValues();
    pSoundManager = SoundManager::create();
    pSoundManager->initMusic(soundOn, soundOn);
    loadCurrentTask();
}

void GameApplication::seedFirstStart() {
    for (const Seed& seed : firstStartSeeds()) {
        UserDefault::saveDataByKeyValue(seed.key.c_str(), seed.value().c_str());
    }
    // The mark of a seeded store comes last, so a start killed before it lands seeds again.
    UserDefault::saveBoolCf(Keys::USER_KEY_FIRST, true);
}

void GameApplication::reseedDamaged(const char* damagedKey) {
    // Each key that reads as absent takes its first-start value; every intact line stays as it is.
    std::string reseeded;
    std::vector<int> relockedHeroes;
    for (const Seed& seed : firstStartSeeds()) {
        if (UserDefault::getDataByKey(seed.key.c_str())) continue;
        UserDefault::saveDataByKeyValue(seed.key.c_str(), seed.value().c_str());
        reseeded += ' ' + seed.key;
        if (seed.hero != 0 && seed.key == Keys::heroLock(seed.hero)) relockedHeroes.push_back(seed.hero);
    }
    // A hero the player's level or task progress unlocks is unlocked again; one bought is lost with its line.
    int level = UserDefault::getIntCfgByKey(Keys::KEY_HERO_LV, 0);
    int taskIndex = UserDefault::getIntCfgByKey(Keys::USER_KEY_TASK_INDEX, 0);
    for (int hero : relockedHeroes) {
        if (earned(hero, level, taskIndex)) UserDefault::saveBoolCf(Keys::heroLock(hero).c_str(), true);
    }
    UserDefault::saveBoolCf(Keys::USER_KEY_FIRST, true);
    ENGINE_LOG("settings: %s was damaged in a store with intact lines; re-seeded only what was lost:%s",
               damagedKey, reseeded.empty() ? " nothing else" : reseeded.c_str());
}

void GameApplication::upgradeHeroes(int oldHeroCount) {
    // Heroes the renumbering moved a flag to; they keep it even when they lie beyond the old count.
    std::set<int> moved;
    if (!UserDefault::getBoolCfgByKey(Keys::KEY_LOCKHERO_BYRESID, false)) {
        // Older stores numbered heroes differently: 0..9 move up by one, 10 becomes 13. Going downwards
        // keeps a flag that moved from being moved again.
        constexpr int kOldHighest = 12;
        constexpr int kOldMovedToThirteen = 10;
        constexpr int kThirteen = 13;
        for (int n = kOldHighest; n >= 0; --n) {
            if (!UserDefault::getBoolCfgByKey(Keys::heroLock(n).c_str(), false)) continue;
            if (n <= 9) {
                setHeroFlags(n, false);
                setHeroFlags(n + 1, true);
                moved.insert(n + 1);
            } else if (n == kOldMovedToThirteen) {
                setHeroFlags(n, false);
                setHeroFlags(kThirteen, true);
                moved.insert(kThirteen);
            }
        }
        UserDefault::saveBoolCf(Keys::KEY_LOCKHERO_BYRESID, true);
    }

    int level = UserDefault::getIntCfgByKey(Keys::KEY_HERO_LV, 0);
    int taskIndex = UserDefault::getIntCfgByKey(Keys::USER_KEY_TASK_INDEX, 0);
    for (int hero = oldHeroCount + 1; hero <= HeroRoster::kHeroCount; ++hero) {
        if (moved.count(hero)) continue;
        UserDefault::saveBoolCf(Keys::heroLock(hero).c_str(), hero == 1);
        if (earned(hero, level, taskIndex)) {
            setHeroFlags(hero, true);
        } else {
            UserDefault::saveBoolCf(Keys::heroNew(hero).c_str(), false);
        }
    }
    UserDefault::saveIntCf(Keys::HERO_COUNT, HeroRoster::kHeroCount);
}

void GameApplication::watchSaves() {
    saveFailureShown().store(false);
    // The writer thread tells of its failures; the player hears of the first one, on the frame thread.
    engine::SettingsStore::getInstance().setWriteListener([](const engine::AtomicFile::Result& result) {
        if (result.ok || saveFailureShown().exchange(true)) return;
        engine::FrameThread::post([] { HostServices::get().doReactiveToast(kSaveFailedToast); });
    });
}

void GameApplication::loadCurrentTask() {
    TaskTable::loadStoredTask(*this);
}

} // namespace game

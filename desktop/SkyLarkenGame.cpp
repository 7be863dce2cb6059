/*
 * Wires the desktop host, its pages and the configured servers into the game, and answers the test
 * driver by forwarding names and values to the game's own entries, state fields and store.
 * configure has to run before gameOptions, which passes on the host and the settings loaded there.
 * Calls that touch the host or the pages check for null, so they can also come before configure.
 */
#include "desktop/SkyLarkenGame.h"

#include "desktop/DesktopToast.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/data/Value.h"
#include "engine/io/FileUtils.h"
#include "game/api/HostEntries.h"
#include "game/app/AppStateFields.h"
#include "game/app/GameApplication.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/online/OnlineConfig.h"

#include <iostream>
#include <nlohmann/json.hpp>

namespace desktop {

SkyLarkenGame::~SkyLarkenGame() {
    // Runs before the members are destroyed, so the game's services no longer point at host_ when
    // it goes.
    game::HostServices::install(nullptr);
}

void SkyLarkenGame::configure(const DesktopOptions& options) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    // Has to come before the file name is built, since the default configuration file lies in the
    // writable path.
    if (!options.dataDir.empty()) files.setWritablePath(options.dataDir);
    std::string file =
        options.configFile.empty() ? files.getWritablePath() + DesktopConfig::kFileName : options.configFile;
    config_ = DesktopConfig::load(file);
    // Normal stays in force if parseMode leaves the mode untouched; its result is not looked at.
    AutoPlayer::Mode mode = AutoPlayer::Mode::Normal;
    AutoPlayer::parseMode(options.autoplayMode, mode);
    player_.setMode(mode);
    game::OnlineConfig::set(config_.gameServer, config_.filterServer);
    // A device id from the options wins over the one in the configuration. The server link below
    // asks the host for its id, so both use the same one.
    host_ = std::make_unique<DesktopHost>(options.deviceId.empty() ? config_.deviceId : options.deviceId,
                                          config_.appKey);
    host_->setToastSink(&DesktopToast::show);
    // The callback holds a plain pointer to the host. pages_ is declared after host_ and so
    // destroyed before it, an order to keep in the class. The link reads the game server back from
    // OnlineConfig, which therefore has to be set earlier. A headless run gets an empty opener.
    pages_ = std::make_unique<HostPages>(
        [host = host_.get()](const std::string& record) { host->setEnemyInfos(record); },
        HostServerLink::create(game::OnlineConfig::gameServer(), file, host_->deviceId(), config_.hostTokens),
        options.headless ? HostPages::Opener() : opener_);
    pages_->setSharer(sharer_);
    host_->setPages(pages_.get());
    host_->setQuitSink(&game::HostEntries::quitGame);
    game::HostServices::install(host_.get());
}

void SkyLarkenGame::gameOptions(skylarken::Game::Options& options) {
    options.host = host_.get();
    options.analyticsKey = config_.analyticsKey;
    options.analyticsChannel = config_.analyticsChannel;
    options.musicEnabled = config_.musicEnable != 0;
}

bool SkyLarkenGame::hostCall(const std::string& name, std::optional<int> argument, std::string& error) {
    if (game::HostEntries::call(name, argument)) return true;
    error = "unknown host entry or missing argument: " + name;
    return false;
}

void SkyLarkenGame::setHostReply(const std::string& name, const std::string& text) {
    DesktopGame::setHostReply(name, text);
    // Before configure there is no host, and the reply reaches the base class alone.
    if (host_) host_->setReply(name, text);
}

bool SkyLarkenGame::setStateField(const std::string& field, const std::string& value, std::string& error) {
    game::GameApplication* app = game::GameApplication::getInstance();
    if (!app) {
        error = "no application object";
        return false;
    }
    if (game::AppStateFields::set(*app, field, value)) return true;
    error = "unknown app-state field or bad value: " + field + " " + value;
    return false;
}

bool SkyLarkenGame::storeValue(const std::string& key, const std::string& value, std::string&) {
    game::UserDefault::saveDataByKeyValue(key.c_str(), value.c_str());
    return true;
}

std::string SkyLarkenGame::stateJson() {
    game::GameApplication* app = game::GameApplication::getInstance();
    // Without an application object the state is an empty JSON object, whereas setStateField
    // reports an error.
    return app ? game::AppStateFields::toJson(*app) : "{}";
}

std::string SkyLarkenGame::settingsJson() {
    engine::AutoreleasePool pool;
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const std::string& key : game::SettingsKeys::all()) {
        engine::Value* value = game::UserDefault::getDataByKey(key.c_str());
        // A key with no stored value is written as null, which keeps it distinct from one that
        // holds an empty text.
        out[key] = value ? nlohmann::ordered_json(value->text()) : nlohmann::ordered_json();
    }
    // Indent -1 keeps the JSON on one line, as the driver's records need. Bytes that are not valid
    // UTF-8 are replaced; the default handler would throw on them.
    return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool SkyLarkenGame::takeBackKey() {
    return pages_ && pages_->backKey();
}

std::optional<std::pair<float, float>> SkyLarkenGame::autoplayTap() {
    const std::optional<engine::Point> tap = player_.decide();
    if (!tap) return std::nullopt;
    return std::pair{tap->x, tap->y};
}

std::string SkyLarkenGame::autoplayShot(bool& finished) {
    // score is read after shotAfterFrame, which also sets finished, and is printed when that flag
    // is set.
    std::string shot = player_.shotAfterFrame(finished);
    if (finished) std::cout << "SCORE " << player_.score() << std::endl;
    return shot;
}

} // namespace desktop

/*
 * Builds request addresses by chaining parameters onto a small query builder, whose text is handed
 * out at the end of the chain. The order of the chained calls is the order in the address. Stored
 * player values and the opponent's values are read at that moment, so both must already hold the
 * round's results when a result address is asked for. Text values are percent-encoded on the way
 * in; numbers and parameter names go in as they are.
 */
#include "game/online/ServerUrls.h"

#include "game/app/AppState.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserDefault.h"
#include "game/host/HostServices.h"
#include "game/kit/ScreenParts.h"
#include "game/online/OnlineConfig.h"

namespace game {

namespace {
using Keys = SettingsKeys;

// An address being put together: "?" before the first parameter, "&" before the others.
class Query {
public:
    Query(std::string base, std::string_view path) : text_(std::move(base)) { text_ += path; }
    Query& text(std::string_view name, std::string_view value) {
        key(name);
        text_ += ServerUrls::encode(value);
        return *this;
    }
    Query& number(std::string_view name, int value) {
        key(name);
        text_ += std::to_string(value);
        return *this;
    }
    // Moves the text out, so a query is spent after this; the result is a string of its own and
    // outlives the temporary the chain ran on.
    std::string done() { return std::move(text_); }

private:
    void key(std::string_view name) {
        text_ += first_ ? '?' : '&';
        first_ = false;
        text_ += name;
        text_ += '=';
    }
    std::string text_;
    bool first_ = true;
};

std::string deviceId() {
    return HostServices::get().getUDID();
}
std::string appKey() {
    return HostServices::get().getAPPKEY();
}
int level() {
    return UserDefault::getIntCfgByKey(Keys::KEY_HERO_LV, 0);
}
std::string name() {
    return UserDefault::getStrCfgByKey(Keys::KEY_NAME);
}
int hero() {
    return UserDefault::getIntCfgByKey(Keys::USER_CURHERO, 0);
}
int score() {
    return UserDefault::getIntCfgByKey(Keys::USER_KEY_SCORE, 0);
}
Query gameServer(std::string_view path) {
    return Query(OnlineConfig::gameServer(), path);
}
} // namespace

std::string ServerUrls::messageBadge() {
    return gameServer("/quillnest/notify.php").text("id", deviceId()).text("game", appKey()).done();
}

std::string ServerUrls::raceBadge() {
    return gameServer("/quillnest/worldrace/notify.php").text("game", appKey()).text("id", deviceId()).done();
}

std::string ServerUrls::duelLookup() {
    return gameServer("/quillnest/getpkinfo.php")
        .text("game", appKey())
        .text("id", deviceId())
        .number("level", level())
        .done();
}

// The two flags are independent: a first poll that is not the last sends from=1 and isOnline=0,
// one in the middle sends 0 and 0. The race type is an atomic, read with acquire so that what its
// writer stored before a release is visible here.
std::string ServerUrls::racePoll(bool first, bool last) {
    return gameServer("/quillnest/worldrace/getpkinfo.php")
        .text("game", appKey())
        .text("id", deviceId())
        .number("region", ScreenParts::state().iWorldRaceType.load(std::memory_order_acquire))
        .number("from", first ? 1 : 0)
        .text("name", name())
        .number("heroId", hero())
        .number("isOnline", last ? 1 : 0)
        .number("lv", level())
        .done();
}

// The opponent's id, region, name, score and hero come from the app state, so the record must
// still be that of the race being reported. The parameters score and isWin hide the functions of
// the same names: what the caller passes is sent, not the stored score.
std::string ServerUrls::raceResult(int score, int isWin) {
    const AppState& state = ScreenParts::state();
    return gameServer("/quillnest/worldrace/setpkinfo.php")
        .text("game", appKey())
        .text("id", deviceId())
        .text("vsId", state.strEnemyDeviceID)
        .number("region", state.iEnemyRegion)
        .number("level", level())
        .text("name", name())
        .text("vsName", state.strEnemyName)
        .number("score", score)
        .number("vsScore", state.iEnemyScore)
        .number("heroId", hero())
        .number("vsHeroId", state.iEnemyHeroId)
        .number("isWin", isWin)
        .done();
}

std::string ServerUrls::raceProgress(int score, bool done) {
    return gameServer("/quillnest/worldrace/progress.php")
        .text("game", appKey())
        .text("id", deviceId())
        .text("vsId", ScreenParts::state().strEnemyDeviceID)
        .number("score", score)
        .number("done", done ? 1 : 0)
        .done();
}

std::string ServerUrls::scoreNews() {
    const AppState& state = ScreenParts::state();
    // Read once, so the score sent and the verdict worked out from it cannot disagree.
    const int played = score();
    return gameServer("/quillnest/setusernews.php")
        .text("id", deviceId())
        .text("game", appKey())
        .text("name", name())
        .number("level", level())
        .number("hero", hero())
        .number("tollgate", state.iEnemyTollgate)
        .number("score", played)
        .number("isWin", isWin(played, state.iEnemyScore))
        .done();
}

std::string ServerUrls::defenceRecord() {
    const AppState& state = ScreenParts::state();
    return gameServer("/quillnest/defend.php")
        .text("id", deviceId())
        .text("enemyId", state.strEnemyDeviceID)
        .text("game", appKey())
        .number("level", level())
        .text("name", name())
        .number("hero", hero())
        .number("tollgate", state.iEnemyTollgate)
        .number("score", score())
        .done();
}

// Here level and name are the opponent's, unlike in defenceRecord, while isWin is still seen from
// the player's side: a player's 120 against 100 sends 1.
std::string ServerUrls::revengeRecord() {
    const AppState& state = ScreenParts::state();
    return gameServer("/quillnest/enemy.php")
        .text("id", deviceId())
        .text("game", appKey())
        .number("level", state.iEnemyLevel)
        .text("name", state.strEnemyName)
        .number("isWin", isWin(score(), state.iEnemyScore))
        .text("enemyId", state.strEnemyDeviceID)
        .number("incrementId", state.iIncrementId)
        .done();
}

std::string ServerUrls::nameFilter(const std::string& name) {
    return Query(OnlineConfig::filterServer(), "/service/filtername.php").text("name", name).done();
}

// Ends with the "?" that Query puts before the first parameter, so it is exactly the start of what
// revengeRecord builds; a change of the path has to be made in both.
std::string ServerUrls::revengeRecordPrefix() {
    return OnlineConfig::gameServer() + "/quillnest/enemy.php?";
}

std::string ServerUrls::encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // char may be signed; as a negative number, a byte from 0x80 up would give an index below
        // 0 into kHex.
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                          (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                          byte == '~';
        if (kept) {
            out += c;
            continue;
        }
        out += '%';
        // The high half comes first: byte 0xC3 splits into 12 and 3 and is written as %C3, and a
        // space becomes %20.
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    }
    return out;
}

int ServerUrls::isWin(int score, int enemyScore) {
    if (score > enemyScore) return 1;
    return score == enemyScore ? 2 : 0;
}

} // namespace game

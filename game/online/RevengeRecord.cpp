/*
 * Reads a revenge opponent out of the host's slash-separated text and copies it into the app
 * state. takeFromHost ties the steps together: parse yields a complete record or none, and store
 * runs only on a complete one, so unusable text leaves the previous opponent's fields untouched.
 */
#include "game/online/RevengeRecord.h"

#include "engine/base/Log.h"
#include "engine/data/Value.h"
#include "game/app/AppState.h"
#include "game/app/CommFunc.h"
#include "game/host/HostServices.h"
#include "game/kit/ScreenParts.h"

#include <algorithm>

namespace game {

std::optional<RevengeRecord> RevengeRecord::parse(const std::string& text) {
    const engine::RefPtr<engine::Value> fields = CommFunc::stringSplit(text, "/");
    const std::size_t count = fields->size();
    // This has to come before any field is read: the subtraction below is unsigned and would wrap
    // to a huge index with too few pieces.
    if (count < kFieldCount) return std::nullopt;
    // Fields are counted from the end, so extra leading pieces are ignored: with 9 pieces,
    // field(7) is index 2 and field(1) is index 8.
    const auto field = [&](std::size_t fromEnd) { return fields->at(count - fromEnd); };
    RevengeRecord record;
    record.deviceId = field(7)->text();
    record.name = field(6)->text();
    record.level = field(5)->intValue();
    record.heroId = field(4)->intValue();
    const int course = field(3)->intValue();
    // Below the first course the first one is played, so that is the course the reports name.
    record.tollgate = course > kLastCourse ? kFallbackCourse : std::max(course, kFirstCourse);
    record.score = field(2)->intValue();
    record.incrementId = field(1)->intValue();
    return record;
}

void RevengeRecord::store(AppState& state) const {
    state.strEnemyDeviceID = deviceId;
    state.strEnemyName = name;
    state.iEnemyLevel = level;
    state.iEnemyHeroId = heroId;
    state.iEnemyTollgate = tollgate;
    state.iEnemyScore = score;
    state.iIncrementId = incrementId;
}

bool RevengeRecord::takeFromHost(AppState& state) {
    const std::optional<RevengeRecord> record = parse(state.strEnemyInfos.get());
    if (!record) {
        // No opponent to play: the player stays where the host's page was opened from.
        ENGINE_LOG("====== revenge record unusable: %s", state.strEnemyInfos.get().c_str());
        HostServices::get().doReactive(HostServices::kEventScreenClosed);
        HostServices::get().doReactiveToast(ScreenParts::text("revenge_unreadable"));
        return false;
    }
    record->store(state);
    ENGINE_LOG("====== lv %d   gate %d strEnemyDeviceID==%s", state.iEnemyLevel, state.iEnemyTollgate,
               state.strEnemyDeviceID.c_str());
    return true;
}

} // namespace game

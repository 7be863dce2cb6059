// The revenge record text the host hands over. Whatever the text, a record comes out exactly when it
// holds seven fields, its course is never above the last one, fields ahead of the last seven change
// nothing, and storing it puts those values into the opponent record.
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "game/app/AppState.h"
#include "game/online/RevengeRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using game::RevengeRecord;

void check(bool ok) {
    if (!ok) std::abort();
}

std::size_t fieldCount(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != '/' && (i == 0 || text[i - 1] == '/')) ++count;
    return count;
}

bool same(const RevengeRecord& a, const RevengeRecord& b) {
    return a.deviceId == b.deviceId && a.name == b.name && a.level == b.level && a.heroId == b.heroId &&
           a.tollgate == b.tollgate && a.score == b.score && a.incrementId == b.incrementId;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::setSink([](std::string_view) {}), true);
    (void)quiet;
    engine::AutoreleasePool pool;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto record = RevengeRecord::parse(text);
    check(record.has_value() == (fieldCount(text) >= RevengeRecord::kFieldCount));
    if (!record) return 0;
    check(record->tollgate <= RevengeRecord::kLastCourse);
    check(!record->deviceId.empty() && record->deviceId.find('/') == std::string::npos);
    check(!record->name.empty() && record->name.find('/') == std::string::npos);

    const auto longer = RevengeRecord::parse("extra/" + text);
    check(longer && same(*longer, *record));

    game::AppState state;
    record->store(state);
    check(state.strEnemyDeviceID == record->deviceId && state.strEnemyName == record->name &&
          state.iEnemyLevel == record->level && state.iEnemyHeroId == record->heroId &&
          state.iEnemyTollgate == record->tollgate && state.iEnemyScore == record->score &&
          state.iIncrementId == record->incrementId);
    return 0;
}

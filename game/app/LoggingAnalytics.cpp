/*
 * Writes one log line for each call and keeps no state, so no order of calls is enforced: end
 * without start just logs its own line.
 */
#include "game/app/LoggingAnalytics.h"

#include "engine/base/Log.h"

namespace game {

void LoggingAnalytics::start(const std::string& appKey, const std::string& channel) {
    ENGINE_LOG("ANALYTICS start channel=%s key=%zu characters", channel.c_str(), appKey.size());
}

void LoggingAnalytics::enterBackground() {
    ENGINE_LOG("ANALYTICS background");
}

void LoggingAnalytics::enterForeground() {
    ENGINE_LOG("ANALYTICS foreground");
}

void LoggingAnalytics::end() {
    ENGINE_LOG("ANALYTICS end");
}

} // namespace game

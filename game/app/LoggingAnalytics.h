#pragma once

#include "game/app/Analytics.h"

namespace game {

// An analytics client that sends nothing anywhere: each call is one engine log line ("ANALYTICS ..."),
// so runs and tests can see that the calls happen. The application key is an identifier, not shown whole:
// only its length is logged.
class LoggingAnalytics final : public Analytics {
public:
    void start(const std::string& appKey, const std::string& channel) override;
    void enterBackground() override;
    void enterForeground() override;
    void end() override;
};

} // namespace game

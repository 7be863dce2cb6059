#pragma once

#include <string>

namespace game {

// The usage-analytics client behind the application object: started at launch with the application key
// and the distribution channel (both configuration), told of background and foreground, ended with the
// application object. Main thread only.
class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void start(const std::string& appKey, const std::string& channel) = 0;
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
    virtual void end() = 0;
};

} // namespace game

#pragma once

#include <optional>
#include <string>

namespace desktop {

// What the test driver drives: the running program. Coordinates are design points (origin lower left).
class DriverTarget {
public:
    enum class TouchPhase { Down, Move, Up };

    virtual ~DriverTarget() = default;
    virtual void runFrames(long count) = 0;
    // Headless: frames take at least their real time (as on a device), or run as fast as they can again.
    virtual void setRealTime(bool on) = 0;
    // The app has ended (the game quit): the script stops there.
    virtual bool hasEnded() const = 0;
    virtual void touch(TouchPhase phase, float x, float y) = 0;
    virtual void backKey() = 0;
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
    virtual void typeText(const std::string& text) = 0;
    virtual void keyReturn() = 0;
    // false with a reason in error.
    virtual bool screenshot(const std::string& file, std::string& error) = 0;
    // The running scene's tree as one line of JSON.
    virtual std::string dumpScene() = 0;

    // What only the game knows; each returns false with a reason in error when it cannot do it.
    virtual bool hostCall(const std::string& name, std::optional<int> argument, std::string& error) = 0;
    virtual void setHostReply(const std::string& name, const std::string& text) = 0;
    virtual bool setStateField(const std::string& field, const std::string& value, std::string& error) = 0;
    virtual bool storeValue(const std::string& key, const std::string& value, std::string& error) = 0;
    // One line of JSON each.
    virtual std::string stateJson() = 0;
    virtual std::string settingsJson() = 0;
};

} // namespace desktop

#pragma once

#include <string_view>

namespace engine {

// The base of the game's application object: one per process, created by the host before the engine
// runs and reached from everywhere through getInstance(). The host's loop calls the three handlers.
class Application {
public:
    Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application();

    // Posted without an object once the drawing context was lost and every picture read again (the
    // textures are the same objects, their pixels reloaded), as a phone's engine posts it when its GL
    // context is recreated: screens that keep pixels of their own make them again.
    static constexpr std::string_view kComeToForegroundEvent = "event_come_to_foreground";

    // The live application object; null before one is made or after it is destroyed.
    static Application* getInstance();

    // The window and the Director exist: set up and run the first scene. False aborts the start.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Seconds per frame; handed to the Director, whose interval the host's loop follows.
    void setAnimationInterval(double seconds);
};

} // namespace engine

#pragma once

#include "engine/base/RefPtr.h"
#include "engine/runtime/Application.h"
#include "game/app/AppState.h"

#include <functional>
#include <string>

namespace engine {
class Scene;
} // namespace engine

namespace game {

class Analytics;
class SoundManager;

// The application object: created once by the host side, lives for the whole process. Brings the engine
// up (frame rate, design resolution, analytics, first scene), seeds or upgrades the stored settings at
// start (initSys), holds the app state every screen reads, and reacts to background and foreground.
// Main thread only, except the host entries that store into the app state (see AppState).
class GameApplication : public engine::Application, public AppState {
public:
    static constexpr float kDesignWidth = 1080.0f;
    static constexpr float kDesignHeight = 1920.0f;
    static constexpr double kFrameInterval = 1.0 / 60.0;

    // What the launch runs first; the screens above the app hand it in (the logo scene).
    using SceneFactory = std::function<engine::Scene*()>;

    // analytics must outlive the application; appKey and channel are configuration. Without a first scene
    // the launch brings the engine up and runs no scene (tests of the settings alone).
    GameApplication(Analytics& analytics, std::string appKey, std::string channel,
                    SceneFactory firstScene = {});
    ~GameApplication() override;

    // The process's application object, or null when none exists.
    static GameApplication* getInstance();

    // Frame interval, design resolution, analytics start, host event 2200, then the first scene.
    bool applicationDidFinishLaunching() override;
    // Stops the animation, pauses the music, tells analytics, saves the task progress and waits until the
    // settings are on disk.
    void applicationDidEnterBackground() override;
    // Starts the animation, tells analytics, resumes music and effects when music is on.
    void applicationWillEnterForeground() override;

    // Seeds the store on a first start or upgrades an older one, sets every app-state field to its initial
    // value, applies the host's sound switch, settles a pending score report and loads the current task;
    // all its settings go to disk as one write. The first failed save of the session is shown to the
    // player as a host toast. Called once, by the logo scene, before the game scene exists.
    void initSys();

    // The one sound manager, created by initSys.
    engine::RefPtr<SoundManager> pSoundManager;

private:
    void watchSaves();
    void seedFirstStart();
    // A seeded store lost damagedKey: only the keys that read as absent are seeded again, and it is logged.
    void reseedDamaged(const char* damagedKey);
    void upgradeHeroes(int oldHeroCount);
    void loadCurrentTask();

    Analytics& analytics_;
    std::string appKey_;
    std::string channel_;
    SceneFactory firstScene_;
};

} // namespace game

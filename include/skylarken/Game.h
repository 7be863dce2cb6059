#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Application;
class AssetProvider;
class Renderer;
} // namespace engine

namespace game {
class HostServices;
class LoggingAnalytics;
} // namespace game

namespace skylarken {

// Sky Larken as a host program embeds it: the desktop program, the browser page and an Android app all
// start, feed and step the game through this class alone. One game runs per process at a time.
//
// The platform pieces are the host's: before start() it installs them through the engine's own calls,
// and removes them after stop():
//   image codec       engine::Image::setCodec (SDL's: engine::SdlImageCodec::install())
//   text rasterizer   engine::TextRasterizer::setInstance
//   audio             engine::AudioEngine::setInstance (none installed: silence)
//   offscreen drawing engine::OffscreenRenderer::setFactory (render textures, the shared picture)
// and hands the renderer that draws each frame in Options. Without any of them the game still runs its
// logic (a test, a server-side replay), drawing nothing.
//
// Every call is made on one thread, the frame thread. None loops and none waits, but stop(), which waits
// for the settings to reach the disk: a host's own loop (or the browser's animation tick) calls frame()
// once per frame.
class Game {
public:
    enum class TouchPhase { Began, Moved, Ended, Cancelled };

    struct Options {
        // Writable folder for the settings and the copies made at run time; empty: the engine's default
        // (the user's data folder on the desktop). Created when missing. The settings are the process's
        // one store, kept in the folder of the first start that used them.
        std::string dataDir;
        // Folder the assets are read from; empty: the current directory. With an asset provider it only
        // names the provider's assets (any path below it, such as "/android_asset").
        std::string assetsDir;
        // Serves the assets (names relative to assetsDir, "Data/wallinfo.plist"): the app package's, the
        // page's; see <engine/io/AssetProvider.h>. Null: the files of assetsDir.
        std::shared_ptr<engine::AssetProvider> assetProvider;
        // Folder holding the built resource pack (RES_INFO, RES_DATA), assetsDir itself when the pack
        // ships among the assets; its files are found there first, loose assets still answer for names
        // the pack lacks. The pack's blob is copied into dataDir once (again when it changes) and read
        // from the copy. Empty: loose assets only.
        std::string packDir;
        // Answers the game's calls into the app (device id, pages, sharing, quitting). Not owned; must
        // outlive the game, which installs it until stop(). Null: the host installed already (the JNI
        // bridge installs its own when the library is loaded), else a silent one.
        game::HostServices* host = nullptr;
        // The drawing surface in pixels, as touches arrive in it.
        int width = 1080;
        int height = 1920;
        // Draws every frame; not owned, kept until stop(). Null: no frame is drawn.
        engine::Renderer* renderer = nullptr;
        // The device language ("zh", "ja", "en", ...); empty: the system's.
        std::string language;
        // Seeds the game's one random source, so a run repeats exactly.
        std::optional<std::uint32_t> seed;
        // Base addresses of the game server and the name filter (scheme, host, optional port, no
        // trailing slash); empty: the ones the library was built with.
        std::string gameServer;
        std::string filterServer;
        std::string analyticsKey = "000000000000000000000000";
        std::string analyticsChannel;
        // The host's sound switch at start-up; empty: as the host last said through the setMusicEnable
        // entry (on when it said nothing).
        std::optional<bool> musicEnabled;
        // Runs another engine application in place of the game (the engine's own test programs, the
        // asset viewer); empty: Sky Larken.
        std::function<std::unique_ptr<engine::Application>()> application;
    };

    // Why start() returned null.
    struct StartFailure {
        // One line for the player or the log.
        std::string reason;
        // The resource pack cannot serve assets that are found nowhere else.
        bool unusableAssets = false;
    };

    // Sets the engine up from options and launches the game; null (with failure filled when given) when
    // it cannot run.
    static std::unique_ptr<Game> start(const Options& options, StartFailure* failure = nullptr);

    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    // Stops the game when stop() was not called.
    ~Game();

    // A finger: pixels of the drawing surface, origin upper left; id tells fingers apart.
    void touch(int id, TouchPhase phase, float x, float y);
    // The same in the game's design points (1080 x 1920, origin lower left): for test drivers and
    // automatic players, which aim at the game's own coordinates.
    void touchDesign(int id, TouchPhase phase, float x, float y);
    // The back key (Android's, Escape on the desktop).
    void backKey();
    // Text typed into the focused edit box (UTF-8), and the return key.
    void typeText(const std::string& utf8);
    void returnKey();
    // The app leaves the screen / comes back. Repeats are ignored.
    void pause();
    void resume();
    // The drawing surface changed size (pixels).
    void resize(int width, int height);

    // One frame of dt seconds: the game's logic, the replies that arrived, and drawing when a renderer
    // was given. Does nothing once the game has ended.
    void frame(float dt);
    // Seconds per frame the game asks for (a host's loop paces itself by it).
    double frameInterval() const;
    // The game quit (the player left it, or quit() was called): the host ends its loop and calls stop().
    bool hasEnded() const;
    // Ends the game at its next frame, as the player leaving it would.
    void quit();
    // A request to a server is outstanding: a host running faster than real time slows down to it.
    bool waitingForNetwork() const;

    // Tears the game down and writes the settings out; false when the last write of the settings
    // failed. Later calls do nothing and return true.
    bool stop();

private:
    Game();

    std::unique_ptr<game::LoggingAnalytics> analytics_;
    std::unique_ptr<engine::Application> application_;
    bool installedHost_ = false;
    bool inBackground_ = false;
    bool stopped_ = false;
};

} // namespace skylarken

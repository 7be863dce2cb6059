// The Android program's own start. SDLActivity loads the app's libraries and calls SDL_main of the last
// one, this library, on its own thread: it installs SDL's platform pieces, serves the assets from the
// APK, keeps the settings in the app's files folder and drives the game through skylarken::Game until
// the game ends. The host class's static methods answer the game's questions (see docs/android.md).
#include "engine/audio/AudioEngine.h"
#include "engine/platform/android/AndroidAssetProvider.h"
#include "engine/platform/sdl/SdlAudioEngine.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/platform/sdl/SdlOffscreenRenderer.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/platform/sdl/SdlTextRasterizer.h"
#include "engine/platform/sdl/SdlWindow.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/TextRasterizer.h"
#include "skylarken/Game.h"

#include <SDL.h>
#include <algorithm>
#include <android/asset_manager_jni.h>
#include <jni.h>
#include <memory>
#include <string>

namespace {

// The package's assets have no folder; this path only names them.
constexpr const char* kAssetsRoot = "/apk-assets/";
// A phone held in a pocket or a debugger stop must not make the game jump ahead.
constexpr float kLongestStep = 0.1f;

// The activity's AssetManager, kept alive for the process (the native manager lives as long as it).
AAssetManager* assetManager() {
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
    if (!env || !activity) return nullptr;
    jclass type = env->GetObjectClass(activity);
    jmethodID getAssets = env->GetMethodID(type, "getAssets", "()Landroid/content/res/AssetManager;");
    jobject assets = getAssets ? env->CallObjectMethod(activity, getAssets) : nullptr;
    if (env->ExceptionCheck()) env->ExceptionClear();
    AAssetManager* manager = assets ? AAssetManager_fromJava(env, env->NewGlobalRef(assets)) : nullptr;
    if (assets) env->DeleteLocalRef(assets);
    env->DeleteLocalRef(type);
    env->DeleteLocalRef(activity);
    return manager;
}

// The device's first preferred language ("zh", "ja", ...), empty when SDL cannot say.
std::string deviceLanguage() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    std::string code = locales && locales[0].language ? locales[0].language : "";
    SDL_free(locales);
    return code;
}

// The window's events, handed to the game.
class Input final : public engine::SdlWindow::Listener {
public:
    explicit Input(skylarken::Game& game) : game_(game) {}
    void touchDown(engine::Point pixel) override { touch(skylarken::Game::TouchPhase::Began, pixel); }
    void touchMove(engine::Point pixel) override { touch(skylarken::Game::TouchPhase::Moved, pixel); }
    void touchUp(engine::Point pixel) override { touch(skylarken::Game::TouchPhase::Ended, pixel); }
    void backKey() override { game_.backKey(); }
    void enterBackground() override { game_.pause(); }
    void enterForeground() override { game_.resume(); }
    void quit() override { game_.quit(); }

private:
    void touch(skylarken::Game::TouchPhase phase, engine::Point pixel) {
        game_.touch(0, phase, pixel.x, pixel.y);
    }
    skylarken::Game& game_;
};

} // namespace

int SDL_main(int, char*[]) {
    engine::SdlImageCodec::install();
    engine::SdlOffscreenRenderer::install();
    engine::TextRasterizer::setInstance(std::make_unique<engine::SdlTextRasterizer>());
    std::unique_ptr<engine::SdlWindow> window = engine::SdlWindow::create("Sky Larken", 540, 960);
    if (!window) return 1;
    std::unique_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::createForWindow(window->get());
    if (!renderer) return 1;
    engine::AudioEngine::setInstance(engine::SdlAudioEngine::createOrSilent());

    skylarken::Game::Options options;
    const char* files = SDL_AndroidGetInternalStoragePath();
    options.dataDir = files ? files : "";
    options.assetsDir = kAssetsRoot;
    if (AAssetManager* manager = assetManager())
        options.assetProvider = std::make_shared<engine::AndroidAssetProvider>(manager);
    options.packDir = kAssetsRoot;
    const engine::Size output = renderer->getOutputSize();
    options.width = static_cast<int>(output.width);
    options.height = static_cast<int>(output.height);
    options.renderer = renderer.get();
    options.language = deviceLanguage();
    skylarken::Game::StartFailure failure;
    std::unique_ptr<skylarken::Game> game = skylarken::Game::start(options, &failure);
    if (!game) {
        SDL_Log("Sky Larken did not start: %s", failure.reason.c_str());
        return 1;
    }

    Input input(*game);
    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    while (!game->hasEnded()) {
        window->pollEvents(input);
        const engine::Size size = renderer->getOutputSize();
        game->resize(static_cast<int>(size.width), static_cast<int>(size.height));
        const Uint64 now = SDL_GetPerformanceCounter();
        const float dt =
            std::min(kLongestStep, static_cast<float>(static_cast<double>(now - last) / ticksPerSecond));
        last = now;
        game->frame(dt);
        renderer->present();
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticksPerSecond;
        const double interval = game->frameInterval();
        if (spent < interval) SDL_Delay(static_cast<Uint32>((interval - spent) * 1000.0));
    }
    const bool saved = game->stop();
    game.reset();
    engine::AudioEngine::setInstance(nullptr);
    engine::TextRasterizer::setInstance(nullptr);
    engine::OffscreenRenderer::setFactory(nullptr);
    renderer.reset();
    window.reset();
    SDL_Quit();
    return saved ? 0 : 1;
}

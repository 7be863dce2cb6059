// Test-only natives of com.pallantero.game.skylarken.BridgeProbe: they start the game through the public
// API (the game itself, or an application that only holds the app state) and make the game's calls into
// the host, so the JVM test can drive both directions. Linked against the product library, so they share
// its state.
#include "engine/base/Log.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/KeypadDelegate.h"
#include "engine/runtime/KeypadDispatcher.h"
#include "game/app/AppState.h"
#include "game/app/AppStateFields.h"
#include "game/host/HostServices.h"
#include "game/host/JniHost.h"
#include "skylarken/Game.h"

#include <jni.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The app state alone, with a count of the back keys the engine hands to the screens.
class ProbeApplication final : public engine::Application,
                               public game::AppState,
                               public engine::KeypadDelegate {
public:
    bool applicationDidFinishLaunching() override {
        engine::Director::getInstance()->getKeypadDispatcher()->addDelegate(this);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    void keyBackClicked() override { ++backKeys; }
    int backKeys = 0;
};

std::unique_ptr<skylarken::Game> running;
ProbeApplication* probe = nullptr; // while the probe application runs
std::mutex logMutex;
std::vector<std::string> logLines;

jstring text(JNIEnv* env, const std::string& s) {
    return game::JniHost::toJava(env, s);
}

} // namespace

extern "C" {

// The product library's load hook is reachable through this library's dependencies; answering here keeps
// the JVM from running it a second time.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*) {
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL Java_com_pallantero_game_skylarken_BridgeProbe_captureLog(JNIEnv*, jclass) {
    engine::Log::setSink([](std::string_view line) {
        std::lock_guard<std::mutex> lock(logMutex);
        logLines.emplace_back(line);
    });
}

JNIEXPORT jstring JNICALL Java_com_pallantero_game_skylarken_BridgeProbe_logText(JNIEnv* env, jclass) {
    std::lock_guard<std::mutex> lock(logMutex);
    std::string all;
    for (const std::string& line : logLines)
        all += line + "\n";
    return text(env, all);
}

JNIEXPORT void JNICALL Java_com_pallantero_game_skylarken_BridgeProbe_createApp(JNIEnv* env, jclass,
                                                                                jstring dataDir) {
    skylarken::Game::Options options;
    options.dataDir = game::JniHost::fromJava(env, dataDir);
    options.application = [] {
        auto app = std::make_unique<ProbeApplication>();
        probe = app.get();
        return app;
    };
    running = skylarken::Game::start(options);
}

JNIEXPORT jboolean JNICALL Java_com_pallantero_game_skylarken_BridgeProbe_startGame(JNIEnv* env, jclass,
                                                                                    jstring dataDir,
                                                                                    jstring assetsDir) {
    skylarken::Game::Options options;
    options.dataDir = game::JniHost::fromJava(env, dataDir);
    options.assetsDir = game::JniHost::fromJava(env, assetsDir);
    options.width = 720;
    options.height = 1280;
    options.seed = 5;
    running = skylarken::Game::start(options);
    return running ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_pallantero_game_skylarken_BridgeProbe_destroyApp(JNIEnv*, jclass) {
    const bool saved = running && running->stop();
    running.reset();
    probe = nullptr;
    return saved ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_com_pallantero_game_skylarken_BridgeProbe_backKeys(JNIEnv*, jclass) {
    return probe ? probe->backKeys : -1;
}

JNIEXPORT jboolean JNICALL Java_com_pallantero_game_skylarken_BridgeProbe_frameEnds(JNIEnv*, jclass) {
    running->frame(0);
    return running->hasEnded() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_com_pallantero_game_skylarken_BridgeProbe_state(JNIEnv* env, jclass) {
    const game::AppState* app = game::AppState::current();
    return text(env, app ? game::AppStateFields::toJson(*app) : std::string());
}

// Every call into the host with fixed arguments (name is the UTF-8 player name); answers the three texts
// the host returned, joined by newlines.
JNIEXPORT jstring JNICALL Java_com_pallantero_game_skylarken_BridgeProbe_callHost(JNIEnv* env, jclass,
                                                                                  jstring jname) {
    std::string name = game::JniHost::fromJava(env, jname);
    game::HostServices& host = game::HostServices::get();
    host.doReactive(game::HostServices::kEventStartUp);
    host.doReactiveToast(name + " toast");
    host.doOpenMessage(1);
    host.doOpenMessageVS(120, 0);
    host.upName(name);
    host.doRanking(57, name);
    host.doPKRanking(9, name);
    host.doOpenUrl();
    host.doOpenPKRank();
    host.doOpenVSRank();
    host.showShare();
    host.toQuitGame();
    std::string answers = host.getUDID();
    answers += "\n" + host.getAPPKEY();
    answers += "\n" + host.getEnemyInfos();
    answers += "\n" + host.sharedPicturePath();
    return text(env, answers);
}

// upName with raw bytes, which need not be UTF-8.
JNIEXPORT void JNICALL Java_com_pallantero_game_skylarken_BridgeProbe_upNameBytes(JNIEnv* env, jclass,
                                                                                  jbyteArray bytes) {
    std::string raw(static_cast<std::size_t>(env->GetArrayLength(bytes)), '\0');
    env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(raw.size()), reinterpret_cast<jbyte*>(raw.data()));
    game::HostServices::get().upName(raw);
}

// Host calls from a thread the VM has never seen: it must be attached for the call and detached after.
JNIEXPORT jstring JNICALL Java_com_pallantero_game_skylarken_BridgeProbe_callHostFromNativeThread(JNIEnv* env,
                                                                                                  jclass) {
    std::string udid;
    std::thread worker([&udid] {
        game::HostServices::get().doReactive(game::HostServices::kEventScreenClosed);
        udid = game::HostServices::get().getUDID();
    });
    worker.join();
    return text(env, udid);
}

} // extern "C"

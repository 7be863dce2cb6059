// Test-only natives of com.pallantero.game.skylarken.BridgeProbe: they stand in for the engine side of the
// bridge (creating the app state, making the game's calls into the host) so the JVM test can drive both
// directions. Linked against the product library, so they share its state.
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/KeypadDelegate.h"
#include "engine/runtime/KeypadDispatcher.h"
#include "game/app/AppState.h"
#include "game/app/AppStateFields.h"
#include "game/host/HostServices.h"
#include "game/host/JniHost.h"

#include <jni.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts the back keys the engine hands to the screens.
class BackCounter final : public engine::KeypadDelegate {
public:
    void keyBackClicked() override { ++count; }
    int count = 0;
};

std::unique_ptr<game::AppState> app;
std::unique_ptr<BackCounter> backCounter;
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

JNIEXPORT void JNICALL Java_com_pallantero_game_skylarken_BridgeProbe_createApp(JNIEnv*, jclass) {
    app = std::make_unique<game::AppState>();
    backCounter = std::make_unique<BackCounter>();
    engine::Director::getInstance()->getKeypadDispatcher()->addDelegate(backCounter.get());
}

JNIEXPORT void JNICALL Java_com_pallantero_game_skylarken_BridgeProbe_destroyApp(JNIEnv*, jclass) {
    app.reset();
    backCounter.reset();
}

JNIEXPORT jint JNICALL Java_com_pallantero_game_skylarken_BridgeProbe_backKeys(JNIEnv*, jclass) {
    return backCounter ? backCounter->count : -1;
}

JNIEXPORT jboolean JNICALL Java_com_pallantero_game_skylarken_BridgeProbe_frameEnds(JNIEnv*, jclass) {
    engine::Director::getInstance()->step(0);
    return engine::Director::getInstance()->hasEnded() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_com_pallantero_game_skylarken_BridgeProbe_state(JNIEnv* env, jclass) {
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

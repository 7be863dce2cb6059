// The library's JNI surface: the load hook that keeps the VM and installs the JNI host, and the entries
// the host layer calls, exported under the names its native declarations expect.
#include "engine/base/Log.h"
#include "game/api/HostEntries.h"
#include "game/host/HostServices.h"
#include "game/host/JniHost.h"

#include <jni.h>

namespace {

constexpr const char* kHostClass = "com/pallantero/game/skylarken/SkyLarken";

// Looked up here, on the loading thread: FindClass on a thread attached later would search the system
// class loader, which does not know the app's classes.
jclass findHostClass(JNIEnv* env) {
    jclass local = env->FindClass(kHostClass);
    if (!local) {
        if (env->ExceptionCheck()) env->ExceptionClear();
        ENGINE_LOG("JNI: host class %s not found; host calls will do nothing", kHostClass);
        return nullptr;
    }
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

} // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    // Lives as long as the process: host calls may come from any thread until exit.
    static game::JniHost host(vm, findHostClass(static_cast<JNIEnv*>(env)));
    game::HostServices::install(&host);
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) {
    game::HostServices::install(nullptr);
}

JNIEXPORT void JNICALL Java_com_pallantero_game_skylarken_SkyLarken_openGameMessageBox(JNIEnv*, jclass,
                                                                                       jint arg) {
    game::HostEntries::openGameMessageBox(arg);
}

JNIEXPORT void JNICALL Java_com_pallantero_game_skylarken_SkyLarken_openResultMessageBox(JNIEnv*, jclass,
                                                                                         jint arg) {
    game::HostEntries::openResultMessageBox(arg);
}

JNIEXPORT void JNICALL Java_com_pallantero_game_skylarken_SkyLarken_goLeiDaV(JNIEnv*, jclass, jint arg) {
    game::HostEntries::goLeiDaV(arg);
}

JNIEXPORT void JNICALL Java_com_pallantero_game_skylarken_SkyLarken_reGoLeiDaV(JNIEnv*, jclass, jint arg) {
    game::HostEntries::reGoLeiDaV(arg);
}

JNIEXPORT void JNICALL Java_com_pallantero_game_skylarken_SkyLarken_goRevenge(JNIEnv*, jclass) {
    game::HostEntries::goRevenge();
}

JNIEXPORT void JNICALL Java_com_pallantero_game_skylarken_SkyLarken_reRevenge(JNIEnv*, jclass) {
    game::HostEntries::reRevenge();
}

JNIEXPORT void JNICALL Java_com_pallantero_game_skylarken_SkyLarken_checkVsMsg(JNIEnv*, jclass) {
    game::HostEntries::checkVsMsg();
}

JNIEXPORT void JNICALL Java_com_pallantero_game_skylarken_SkyLarken_updateMessageTag(JNIEnv*, jclass) {
    game::HostEntries::updateMessageTag();
}

JNIEXPORT void JNICALL Java_com_pallantero_game_skylarken_SkyLarken_SavePic(JNIEnv*, jclass) {
    game::HostEntries::SavePic();
}

JNIEXPORT void JNICALL Java_com_pallantero_game_skylarken_SkyLarken_ShowAd(JNIEnv*, jclass) {
    game::HostEntries::ShowAd();
}

JNIEXPORT void JNICALL Java_com_pallantero_game_skylarken_SkyLarken_setMusicEnable(JNIEnv*, jclass,
                                                                                   jint enable) {
    game::HostEntries::setMusicEnable(enable);
}

JNIEXPORT void JNICALL Java_com_pallantero_game_skylarken_SkyLarken_backPressed(JNIEnv*, jclass) {
    game::HostEntries::backPressed();
}

JNIEXPORT void JNICALL Java_com_pallantero_game_skylarken_SkyLarken_quitGame(JNIEnv*, jclass) {
    game::HostEntries::quitGame();
}

} // extern "C"

#pragma once

#include "game/host/HostServices.h"

#include <initializer_list>
#include <jni.h>
#include <string>

namespace game {

// The host reached through JNI: static methods of com/pallantero/game/skylarken/SkyLarken. Callable from
// any thread; a thread the VM does not know is attached for the call and detached again. A missing class
// or method, or an exception thrown by the host, is cleared and logged, never left pending: the call then
// does nothing, or answers an empty text. Texts cross as UTF-16, so every Unicode character (emoji
// included) survives in both directions; bytes that are not UTF-8 arrive as U+FFFD.
class JniHost final : public HostServices {
public:
    // hostClass: a global reference to the host class, or null when it could not be found at load time.
    // Neither is owned: both live as long as the process.
    JniHost(JavaVM* vm, jclass hostClass);

    std::string getUDID() override;
    std::string getAPPKEY() override;
    void doReactive(int code) override;
    void doReactiveToast(const std::string& text) override;
    void doOpenMessage(int from) override;
    void doOpenMessageVS(int coins, int from) override;
    std::string getEnemyInfos() override;
    void upName(const std::string& name) override;
    void doRanking(int bestScore, const std::string& name) override;
    void doPKRanking(int level, const std::string& name) override;
    void doOpenUrl() override;
    void doOpenPKRank() override;
    void doOpenVSRank() override;
    void showShare() override;
    void toQuitGame() override;
    // The host's getSharedPicturePath(); an empty answer (or none) leaves the default.
    std::string sharedPicturePath() override;

    // UTF-8 <-> Java strings through UTF-16 (JNI's own "UTF" is a modified UTF-8 that cannot carry
    // characters outside the BMP). A null Java string reads as "".
    static jstring toJava(JNIEnv* env, const std::string& utf8);
    static std::string fromJava(JNIEnv* env, jstring text);

private:
    std::string callText(const char* method);
    // One argument of a void host method: an int, or a UTF-8 text when text is set.
    struct Arg {
        explicit Arg(int n) : number(n) {}
        explicit Arg(const std::string& t) : text(&t) {}
        int number = 0;
        const std::string* text = nullptr;
    };
    void callVoid(const char* method, const char* signature, std::initializer_list<Arg> args);

    JavaVM* vm_;
    jclass class_;
};

} // namespace game

/*
 * Carries each host call from C++ into Java and back. Void calls go through callVoid and text
 * answers through callText; both take the thread's environment from an EnvScope, look the method
 * up by name and signature on every call, and pass strings through toJava and fromJava. toQuitGame
 * takes its own path, because it needs the Java object and not just the class. After each step
 * that may throw, failed clears the exception, since JNI permits hardly any call while one is
 * pending.
 */
#include "game/host/JniHost.h"

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"

#include <vector>

namespace game {

namespace {

// Describes a getter without arguments that returns the host class itself; JNI matches the text
// exactly, so it has to change together with the Java class name.
constexpr const char* kInstanceSignature = "()Lcom/pallantero/game/skylarken/SkyLarken;";

// The calling thread's JNIEnv, attaching the thread for the scope when the VM does not know it yet.
class EnvScope {
public:
    // Leaves env_ null when the VM refuses the version or the attachment, so every user of the
    // scope tests env() before calling Java.
    explicit EnvScope(JavaVM* vm) : vm_(vm) {
        void* env = nullptr;
        jint status = vm_->GetEnv(&env, JNI_VERSION_1_6);
        if (status == JNI_EDETACHED) {
            if (vm_->AttachCurrentThread(&env, nullptr) == JNI_OK) {
                attached_ = true;
            } else {
                env = nullptr;
            }
        } else if (status != JNI_OK) {
            env = nullptr;
        }
        env_ = static_cast<JNIEnv*>(env);
    }
    ~EnvScope() {
        // Detaches only what this scope attached: a thread that was already known to the VM may
        // have Java frames below this call that still need it.
        if (attached_) vm_->DetachCurrentThread();
    }
    // A copy would detach the same thread a second time.
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

    JNIEnv* env() const { return env_; }

private:
    JavaVM* vm_;
    JNIEnv* env_ = nullptr;
    bool attached_ = false;
};

// Clears a pending exception; true when there was one.
bool failed(JNIEnv* env, const char* method) {
    // Has to run after a throwing call and before the next JNI call; the method name serves only
    // the log line.
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    ENGINE_LOG("host call %s failed: Java exception cleared", method);
    return true;
}

constexpr char32_t kReplacement = 0xFFFD;

} // namespace

JniHost::JniHost(JavaVM* vm, jclass hostClass) : vm_(vm), class_(hostClass) {}

// Returns a local reference the caller deletes, or null when the string cannot be made.
jstring JniHost::toJava(JNIEnv* env, const std::string& utf8) {
    std::u16string units;
    // Valid UTF-8 never needs more UTF-16 units than it has bytes, so one reservation is enough.
    units.reserve(utf8.size());
    for (char32_t c : engine::Utf8::decode(utf8)) {
        // Characters beyond the BMP become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
        // upper bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            units += static_cast<char16_t>(0xD800 + (c >> 10));
            units += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            units += static_cast<char16_t>(c);
        }
    }
    static_assert(sizeof(char16_t) == sizeof(jchar));
    return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

std::string JniHost::fromJava(JNIEnv* env, jstring text) {
    if (!text) return {};
    jsize length = env->GetStringLength(text);
    const jchar* units = env->GetStringChars(text, nullptr);
    if (!units) return {};
    std::string out;
    out.reserve(static_cast<std::size_t>(length));
    for (jsize i = 0; i < length; ++i) {
        char32_t c = units[i];
        bool high = c >= 0xD800 && c <= 0xDBFF;
        // A high surrogate counts only with a low one right behind it; 0xD83D, 0xDE00 joins to
        // 0x10000 + 0xF400 + 0x200 = U+1F600, and the extra ++i skips the second half.
        if (high && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // An unpaired surrogate has no UTF-8 form.
            c = kReplacement;
        }
        engine::Utf8::append(out, c);
    }
    env->ReleaseStringChars(text, units);
    return out;
}

std::string JniHost::callText(const char* method) {
    EnvScope scope(vm_);
    JNIEnv* env = scope.env();
    if (!env || !class_) {
        ENGINE_LOG("host call %s failed: no Java host", method);
        return {};
    }
    jmethodID id = env->GetStaticMethodID(class_, method, "()Ljava/lang/String;");
    if (failed(env, method) || !id) return {};
    auto result = static_cast<jstring>(env->CallStaticObjectMethod(class_, id));
    if (failed(env, method)) return {};
    std::string text = fromJava(env, result);
    // A thread that was attached before the call may not return to Java for a long time, so its
    // local references are dropped here instead of piling up.
    if (result) env->DeleteLocalRef(result);
    return text;
}

// Converts the arguments, calls the method if all of them converted, then frees the strings
// whether or not the call was made.
void JniHost::callVoid(const char* method, const char* signature, std::initializer_list<Arg> args) {
    EnvScope scope(vm_);
    JNIEnv* env = scope.env();
    if (!env || !class_) {
        ENGINE_LOG("host call %s failed: no Java host", method);
        return;
    }
    std::vector<jvalue> values;
    values.reserve(args.size());
    bool ready = true;
    for (const Arg& arg : args) {
        jvalue v{};
        if (arg.text) {
            v.l = toJava(env, *arg.text);
            bool thrown = failed(env, method);
            // The loop goes on after a failed conversion, so that values keeps one entry per
            // argument for the cleanup below.
            ready = ready && !thrown && v.l;
        } else {
            v.i = arg.number;
        }
        values.push_back(v);
    }
    jmethodID id = ready ? env->GetStaticMethodID(class_, method, signature) : nullptr;
    if (!failed(env, method) && id) {
        env->CallStaticVoidMethodA(class_, id, values.data());
        failed(env, method);
    }
    auto arg = args.begin();
    for (const jvalue& v : values) {
        // jvalue is a union: for an int argument v.l would read the number as a reference, so
        // arg->text decides which entries are deleted.
        if (arg->text && v.l) env->DeleteLocalRef(v.l);
        ++arg;
    }
}

std::string JniHost::getUDID() {
    return callText("getUDID");
}
std::string JniHost::getAPPKEY() {
    return callText("getAPPKEY");
}
std::string JniHost::getEnemyInfos() {
    return callText("getEnemyInfos");
}
std::string JniHost::sharedPicturePath() {
    std::string path = callText("getSharedPicturePath");
    return path.empty() ? HostServices::sharedPicturePath() : path;
}

void JniHost::doReactive(int code) {
    callVoid("doReactive", "(I)V", {Arg{code}});
}
void JniHost::doReactiveToast(const std::string& text) {
    callVoid("doReactiveToast", "(Ljava/lang/String;)V", {Arg{text}});
}
void JniHost::doOpenMessage(int from) {
    callVoid("doOpenMessage", "(I)V", {Arg{from}});
}
void JniHost::doOpenMessageVS(int coins, int from) {
    callVoid("doOpenMessageVS", "(II)V", {Arg{coins}, Arg{from}});
}
void JniHost::upName(const std::string& name) {
    callVoid("upName", "(Ljava/lang/String;)V", {Arg{name}});
}
void JniHost::doRanking(int bestScore, const std::string& name) {
    // The signature letters follow the order of the Arg list, here an int and then a string; a
    // mismatch makes the method lookup fail.
    callVoid("doRanking", "(ILjava/lang/String;)V", {Arg{bestScore}, Arg{name}});
}
void JniHost::doPKRanking(int level, const std::string& name) {
    callVoid("doPKRanking", "(ILjava/lang/String;)V", {Arg{level}, Arg{name}});
}
void JniHost::doOpenUrl() {
    callVoid("doOpenUrl", "()V", {});
}
void JniHost::doOpenPKRank() {
    callVoid("doOpenPKRank", "()V", {});
}
void JniHost::doOpenVSRank() {
    callVoid("doOpenVSRank", "()V", {});
}
void JniHost::showShare() {
    callVoid("showShare", "()V", {});
}

void JniHost::toQuitGame() {
    EnvScope scope(vm_);
    JNIEnv* env = scope.env();
    if (!env || !class_) {
        ENGINE_LOG("host call toQuitGame failed: no Java host");
        return;
    }
    // toQuitGame is an instance method, so the static getInstance supplies the object first;
    // without one the call ends here.
    jmethodID getInstance = env->GetStaticMethodID(class_, "getInstance", kInstanceSignature);
    if (failed(env, "getInstance") || !getInstance) return;
    jobject instance = env->CallStaticObjectMethod(class_, getInstance);
    if (failed(env, "getInstance") || !instance) return;
    jmethodID quit = env->GetMethodID(class_, "toQuitGame", "()V");
    if (!failed(env, "toQuitGame") && quit) {
        env->CallVoidMethod(instance, quit);
        failed(env, "toQuitGame");
    }
    env->DeleteLocalRef(instance);
}

} // namespace game

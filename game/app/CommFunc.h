#pragma once

#include <functional>
#include <string>

namespace engine {
class Animate;
class FiniteTimeAction;
class Menu;
class Node;
class Value;
} // namespace engine

namespace game {

// The small services every screen uses: splitting the "|"- and "/"-separated strings of the data files
// and server replies, storing and comparing calendar days, the texts, fonts and pictures of the player's
// language, frame animations from sprite-frame names and the two press animations of buttons.
// Static operations without state of their own (the clock hook aside); engine objects they return are
// autoreleased, so the caller retains what it keeps. Press animations do not retain the target of their
// call-back: a screen that may go away first stops the node's actions. Main thread only.
class CommFunc {
public:
    // The device language as the game tells it apart: two languages, everything else counts as English.
    enum class Language { Chinese, Japanese, English };
    struct LanguageFiles {
        const char* textSuffix;    // of "Data/Localizable_%s.plist"
        const char* pictureSuffix; // of "%s_%s.png" / "%s_%s.jpg"
        const char* taskTextTable; // the challenge tasks' descriptions
    };
    // From the engine's current-language query (the desktop's --lang).
    static Language getLanguage();
    static const LanguageFiles& getLanguageFiles(Language language);
    static const LanguageFiles& getLanguageFiles() { return getLanguageFiles(getLanguage()); }

    // A local calendar day; month 1-12.
    struct Day {
        int year;
        int month;
        int day;
        bool operator==(const Day&) const = default;
    };
    // Today as the day helpers see it; a null clock returns to the local clock. For tests.
    using Clock = std::function<Day()>;
    static void setClock(Clock clock);
    static Day today();

    // The pieces of text between the characters of delim, in order, as an array of engine strings. Runs
    // of separators count as one, leading and trailing ones are ignored: never an empty piece, and an
    // empty text gives an empty array.
    static engine::Value* stringSplit(const std::string& text, const char* delim);

    // Stores today through the protected settings as "%d-%02d-%02d" (2015-03-07); returns key.
    static const char* saveCurData(const char* key);
    // True (log "同一天") when the day stored under key is today. Otherwise logs "不同天", stores today
    // when save is set and answers false. An absent, tampered or malformed value counts as 2000-02-21.
    static bool isTheSameDay(const char* key, bool save);

    // The text of key in the device language's table, else in the English table, else the key itself:
    // never empty for a non-empty key. Reads the tables from file on every call and keeps nothing, so
    // call it while a screen is built, not per frame. An engine string.
    static engine::Value* getLocalizable(const char* key);
    // "fonts/<name>", the same for every language.
    static std::string getLocalizableFont(const char* name);
    // The picture of base in the device language: "<base>_<suffix>.png" when a sprite can be made from
    // it, else the ".jpg" of the same, else "<base>_en.png" untried (that one must exist).
    static std::string GetLanFileName(const char* base);

    // Plays the cached sprite frames "<prefix>_1.png" .. "<prefix>_<count>.png", delay seconds each, once
    // or (loop) without end. Every frame should be in the sprite-frame cache; one that is not is logged
    // and left out.
    static engine::Animate* createAnimate(const char* prefix, int count, float delay, bool loop);
    // Plays "<prefix><first>.png" .. "<prefix><first + count - 1>.png" as above; when it has played
    // to its end, the sprite shows again the frame it showed before.
    static engine::Animate* createAnimateWithFrameName1(const char* prefix, int count, float delay, bool loop,
                                                        int first);

    // The result screen's press: unless node already runs an action, it scales to 1.2, 0.9, 1.1 (0.1 s
    // each) and 1.0 (0.03 s), then callback gets the node, 0.33 s after the press.
    static void doTanAnim(engine::Node* node, std::function<void(engine::Node*)> callback);
    // A member of target as the call-back, taking the node as whatever sender type it declares.
    template <typename T, typename Sender>
    static void doTanAnim(engine::Node* node, T* target, void (T::*callback)(Sender*)) {
        doTanAnim(node, member(target, callback));
    }
    // The menus' press, even on a busy node: tint to (150, 150, 150) and back to white (0.1 s each), then
    // extra when given, then delay seconds, then callback gets the node.
    static void doBlackAnim(engine::Node* node, std::function<void(engine::Node*)> callback,
                            engine::FiniteTimeAction* extra, float delay);
    template <typename T, typename Sender>
    static void doBlackAnim(engine::Node* node, T* target, void (T::*callback)(Sender*),
                            engine::FiniteTimeAction* extra, float delay) {
        doBlackAnim(node, member(target, callback), extra, delay);
    }

    // A menu at (0, 0) holding one invisible item of the window's size at the window's centre, without
    // action: added under a dialog it swallows the touches aimed at what lies below.
    static engine::Menu* createBackgroundTarget();

    // The hero's bounce: "<prefix>_1.png", "_2", "_3" and "_3" again, delay seconds each, played once.
    static engine::Animate* createHeroTouchAnimate(const char* prefix, float delay);
    // Heroes whose crossing plays spinning frames ("hero_%d_circle_%d.png") instead of one picture.
    static bool isRotateAnim(int hero);
    // A spring's squeeze with count bounces left: "spring%d_%d_%d.png" of (theme, count, n) for n = 1, 2,
    // 3, 3, 4, 5, 1, where count 1 stops after 5; the theme is the app state's iThemeIndex, 0 in the help
    // tutorial. Delay seconds per frame, played once.
    static engine::Animate* createSpringAnimate(int count, float delay);
    // A spring breaking: (iThemeIndex, count, n) for n = 1, 2, 3, 3, 4, 5, 6, and 7 in theme 4. The
    // springs ask for count 0.
    static engine::Animate* createSpringZeroAnimate(int count, float delay);

private:
    template <typename T, typename Sender>
    static std::function<void(engine::Node*)> member(T* target, void (T::*callback)(Sender*)) {
        return
            [target, callback](engine::Node* pressed) { (target->*callback)(static_cast<Sender*>(pressed)); };
    }
};

} // namespace game

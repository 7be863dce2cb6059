/*
 * Reads and writes the app state by field name through one table of names and member pointers.
 * Setting looks up the name, and the type of the member pointer picks the parser and the kind of
 * store; the JSON dump walks the same table and picks the matching read. Both visits must handle
 * each type the variant lists, or the code does not compile. The course rows are not in the table,
 * so they cannot be set, and the dump adds their length by hand.
 */
#include "game/app/AppStateFields.h"

#include "game/app/AppState.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <variant>

namespace game {

namespace {

using Member = std::variant<bool AppState::*, int AppState::*, std::string AppState::*,
                            std::atomic<bool> AppState::*, std::atomic<int> AppState::*,
                            SharedText AppState::*, std::vector<std::string> AppState::*, std::atomic<int>*>;

// One row of the table. The variant alternative records the field's type; a static member such as
// iMusicEnable has no pointer-to-member, so its row holds a plain pointer and does not depend on
// the state object passed in.
struct Field {
    const char* name;
    Member member;
};

// Spells the name once for both the text and the member, so the two cannot drift apart.
#define FIELD(name)                                                                                          \
    Field {                                                                                                  \
#name, &AppState::name                                                                               \
    }

// Row order is the order of names() and of the JSON keys. A field added to AppState stays out of
// both, and set treats it as unknown, until it gets a row here.
const std::vector<Field>& fields() {
    static const std::vector<Field> table = {
        Field{"iMusicEnable", &AppState::iMusicEnable},
        FIELD(bNewBest),
        FIELD(bSavePic),
        FIELD(iResultCount),
        FIELD(bShowAd),
        FIELD(iThemeIndex),
        FIELD(bInAbout),
        FIELD(bInInfo),
        FIELD(bInHelp),
        FIELD(bInMain),
        FIELD(bInGame),
        FIELD(iHelpFrom),
        FIELD(bInPVP),
        FIELD(strEnemyName),
        FIELD(iEnemyLevel),
        FIELD(iEnemyScore),
        FIELD(iEnemyHeroId),
        FIELD(iEnemyTollgate),
        FIELD(iIncrementId),
        FIELD(iRoundEnd),
        FIELD(iCourseCursor),
        FIELD(arrTaskText),
        FIELD(iTaskCurCount),
        FIELD(iTaskTotal),
        FIELD(iTaskIndex),
        FIELD(iTaskType),
        FIELD(bTaskAllCompleted),
        FIELD(bInOpenAnim),
        FIELD(bInInitInfo),
        FIELD(bDie),
        FIELD(bCrossing),
        FIELD(bInBeforePK),
        FIELD(bHeroMoveX),
        FIELD(bInTouch),
        FIELD(bOpenGameMsgBox),
        FIELD(bGameMsgBoxArg),
        FIELD(bOpenResultMsgBox),
        FIELD(bResultMsgBoxArg),
        FIELD(strEnemyInfos),
        FIELD(iWorldRaceType),
        FIELD(bGoLeiDaMain),
        FIELD(bGoLeiDaResult),
        FIELD(iLeiDaFrom),
        FIELD(bInVS),
        FIELD(bInRevenge),
        FIELD(strEnemyDeviceID),
        FIELD(iEnemyRegion),
        FIELD(iEnemyIsNPC),
        FIELD(bVSTimeOut),
        FIELD(bCheckVsMsg),
        FIELD(bVSMatched),
        FIELD(bGoRevengeMain),
        FIELD(bGoRevengeResult),
        FIELD(bUpdateMessageTag),
    };
    return table;
}

#undef FIELD

// Accepts a decimal number only if it takes up the whole text: "-5" gives -5, while "12x" stops
// before the end, "+5" starts with a sign from_chars does not take and "99999999999" is out of
// range for a 32-bit int, so these fail. out is written on success only, which lets set pass a
// live field directly.
bool parseInt(std::string_view text, int& out) {
    const char* end = text.data() + text.size();
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return false;
    out = value;
    return true;
}

// Exact match, so "true", "01" and an empty text are refused and out keeps its value.
bool parseBool(std::string_view text, bool& out) {
    if (text != "0" && text != "1") return false;
    out = text == "1";
    return true;
}

// Overload set for std::visit.
template <typename... F> struct Visitor : F... { using F::operator()...; };
// Lets Visitor{...} take its base types from the lambdas written between the braces.
template <typename... F> Visitor(F...) -> Visitor<F...>;

} // namespace

std::vector<std::string> AppStateFields::names() {
    std::vector<std::string> out;
    for (const Field& f : fields())
        out.emplace_back(f.name);
    return out;
}

// Names must match in full, case included. The first match decides the result, so a known name
// with a bad value returns false just as an unknown name does.
bool AppStateFields::set(AppState& state, std::string_view name, std::string_view value) {
    for (const Field& f : fields()) {
        if (name != f.name) continue;
        return std::visit(Visitor{
                              [&](bool AppState::*m) {
                                  bool b = false;
                                  if (!parseBool(value, b)) return false;
                                  state.*m = b;
                                  return true;
                              },
                              [&](int AppState::*m) { return parseInt(value, state.*m); },
                              [&](std::string AppState::*m) {
                                  state.*m = std::string(value);
                                  return true;
                              },
                              [&](std::atomic<bool> AppState::*m) {
                                  // The release store below makes fields set earlier visible to a
                                  // reader that acquires this flag, so a request's data goes
                                  // first: bGameMsgBoxArg, then bOpenGameMsgBox.
                                  bool b = false;
                                  if (!parseBool(value, b)) return false;
                                  (state.*m).store(b, std::memory_order_release);
                                  return true;
                              },
                              [&](std::atomic<int> AppState::*m) {
                                  // parseInt needs a plain int to write to, so the number passes
                                  // through a local and the atomic is stored only after a good
                                  // parse.
                                  int i = 0;
                                  if (!parseInt(value, i)) return false;
                                  (state.*m).store(i, std::memory_order_release);
                                  return true;
                              },
                              [&](std::atomic<int>* global) {
                                  int i = 0;
                                  if (!parseInt(value, i)) return false;
                                  global->store(i, std::memory_order_release);
                                  return true;
                              },
                              [&](SharedText AppState::*m) {
                                  (state.*m).set(std::string(value));
                                  return true;
                              },
                              // The task text is built from the task tables, not set by hand.
                              [&](std::vector<std::string> AppState::*) { return false; },
                          },
                          f.member);
    }
    return false;
}

// Ordered JSON keeps the table's order instead of sorting the keys. Each field is read on its own,
// so a host thread storing in between can make the object mix older and newer values.
std::string AppStateFields::toJson(const AppState& state) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const Field& f : fields()) {
        out[f.name] = std::visit(
            Visitor{
                [&](bool AppState::*m) { return nlohmann::ordered_json(state.*m); },
                [&](int AppState::*m) { return nlohmann::ordered_json(state.*m); },
                [&](std::string AppState::*m) { return nlohmann::ordered_json(state.*m); },
                [&](std::atomic<bool> AppState::*m) {
                    return nlohmann::ordered_json((state.*m).load(std::memory_order_acquire));
                },
                [&](std::atomic<int> AppState::*m) {
                    return nlohmann::ordered_json((state.*m).load(std::memory_order_acquire));
                },
                [&](std::atomic<int>* global) {
                    return nlohmann::ordered_json(global->load(std::memory_order_acquire));
                },
                [&](SharedText AppState::*m) { return nlohmann::ordered_json((state.*m).get()); },
                [&](std::vector<std::string> AppState::*m) { return nlohmann::ordered_json(state.*m); },
            },
            f.member);
    }
    // The queue of course rows shows as its length (read-only: the game scene fills it).
    out["arrWallInfos"] = state.arrWallInfos.size();
    // Texts may hold bytes that are not UTF-8 (a name typed on the host); replace them rather than throw.
    return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace game

#pragma once

#include <string>
#include <string_view>

namespace game {

// The address of every request the game sends, built the moment it is asked for: the base address from
// OnlineConfig, then the endpoint's path and query with its parameters in the protocol's fixed order.
// The device id and the app key are asked of the host for each address (an empty answer is sent as an
// empty value); the player's values come from the settings store, the opponent's from the app state,
// so the builders that use either run where those may be read (the frame thread) and need the app state.
class ServerUrls {
public:
    // Game server, "/quillnest/notify.php?id&game".
    static std::string messageBadge();
    // Game server, "/quillnest/worldrace/notify.php?game&id".
    static std::string raceBadge();
    // Game server, "/quillnest/getpkinfo.php?game&id&level": the player's level.
    static std::string duelLookup();
    // Game server, "/quillnest/worldrace/getpkinfo.php?...": "from" 1 on the first poll of a run,
    // "isOnline" 1 on the last.
    static std::string racePoll(bool first, bool last);
    // Game server, "/quillnest/worldrace/setpkinfo.php?...": the race's result; the back key's forfeit
    // passes 0, 0.
    static std::string raceResult(int score, int isWin);
    // Game server, "/quillnest/worldrace/progress.php?game&id&vsId&score&done": the live race's score so far,
    // done 1 on the last report.
    static std::string raceProgress(int score, bool done);
    // Game server, "/quillnest/setusernews.php?...": the duel's or revenge's score news.
    static std::string scoreNews();
    // Game server, "/quillnest/defend.php?...": the duel's defence record.
    static std::string defenceRecord();
    // Game server, "/quillnest/enemy.php?...": the revenge record, with the opponent's level and name.
    static std::string revengeRecord();
    // Filter server, "/service/filtername.php?name".
    static std::string nameFilter(const std::string& name);

    // What a revenge record's address starts with for the configured game server; a stored address that
    // does not is not ours to send.
    static std::string revengeRecordPrefix();

    // Percent-encoding of UTF-8 bytes: ASCII letters, digits and "-._~" stay, every other byte becomes
    // "%" and two upper-case hex digits.
    static std::string encode(std::string_view text);

    // 1 when score beats the opponent's, 2 on a draw, 0 when lower.
    static int isWin(int score, int enemyScore);
};

} // namespace game

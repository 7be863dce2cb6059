#pragma once

#include "Database.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace server {

// A player's result on one course, as the duel lookup hands it out.
struct DuelRecord {
    std::string id;
    std::string name;
    int hero = 1;
    int level = 0;
    int score = 0;
    int course = 1;
};

// What a matchmaking poll says about the poller.
struct RacePoll {
    std::string id;
    std::string name;
    int region = 1;
    int hero = 1;
    int level = 0;
    bool first = false; // the first poll of a matchmaking run
    bool last = false;  // the last poll: no waiting any more
};

// The partner a poll was paired with. score is empty when the partner has no race score yet.
struct RacePartner {
    std::string id;
    std::string name;
    int region = 1;
    int hero = 1;
    int level = 0;
    std::optional<int> score;
};

struct RaceResult {
    std::string id;
    std::string partnerId;
    int region = 1;
    int level = 0;
    std::string name;
    std::string partnerName;
    int score = 0;
    int partnerScore = 0;
    int hero = 1;
    int partnerHero = 1;
    int isWin = 0;
};

// What a live race's progress report reads of the partner: its latest score, and whether that score is
// final (the partner reported the race's end or its result, or stopped reporting).
struct RaceProgress {
    int vsScore = 0;
    bool vsDone = false;
};

// How the server decided a race result: the protocol's isWin (1 won, 2 draw, 0 lost) and the partner's
// final score it was decided against.
struct RaceVerdict {
    int isWin = 0;
    int partnerScore = 0;
};

// A duel result: on a score news the player's record on the course, on a defence record also a message
// to enemy (the record's owner), who may take revenge.
struct DuelResult {
    std::string id;
    std::string enemyId; // empty for score news
    std::string name;
    int level = 0;
    int hero = 1;
    int course = 1;
    int score = 0;
    int isWin = 0;
};

// One revenge candidate of a player: a defence record made against the player.
struct Message {
    std::int64_t incrementId = 0;
    std::string enemyId;
    std::string name;
    int level = 0;
    int hero = 1;
    int course = 1;
    int score = 0;
    std::int64_t time = 0; // unix seconds
    bool avenged = false;
};

// A revenge taken on one of the player's defence records: who took it and how it went for them.
struct RevengeReport {
    std::string enemyId; // the avenger, whose recorded result the player had played
    std::string name;    // the avenger's name
    int course = 1;
    int score = 0;         // the player's score in that defence record
    int outcome = 0;       // the avenger's result: 1 won, 2 draw, 0 lost
    std::int64_t time = 0; // of the defence record, unix seconds
};

struct RankEntry {
    std::string name;
    std::int64_t value = 0; // a score, a level or a count of wins
};

struct Rankings {
    std::vector<RankEntry> normal;
    std::vector<RankEntry> duel;
    std::vector<RankEntry> race[2]; // regions 1 and 2
};

// Everything the server knows, kept in one store so that any number of server processes over the same
// store act as one. Each call is one transaction. Thread-safe.
class GameStore {
public:
    enum class Revenge { Recorded, AlreadyRecorded, NoSuchRecord };

    // A waiting entry whose player has not polled for this long has left (polls come about 1 s apart).
    static constexpr std::int64_t kQueueExpiryMs = 3000;
    // A paired entry whose player has not been told its match yet is kept this long without a poll.
    static constexpr std::int64_t kUnseenPairingMs = 600000;
    // A race result counts for the ranking when it comes within this time of its pairing.
    // Progress reports of a live race are kept as long.
    static constexpr std::int64_t kPairingResultMs = 3600000;
    // A racer whose progress reports stopped this long ago has left the race (they come at least once a
    // second).
    static constexpr std::int64_t kProgressExpiryMs = 3000;
    // How often a process deletes the queue entries nobody needs any more, per region.
    static constexpr std::int64_t kSweepMs = 250;
    static constexpr int kNearLevels = 5; // how far a duel opponent's level may be from the player's
    static constexpr int kRankingSize = 50;

    // Creates or migrates the schema. now returns unix milliseconds (tests move it by hand).
    GameStore(Database& database, std::function<std::int64_t()> now);

    static std::int64_t systemNow();

    bool messageBadge(const std::string& id);
    bool raceBadge(const std::string& id);
    // Records of other players within kNearLevels of level, nearest first (at most limit).
    std::vector<DuelRecord> duelCandidates(const std::string& id, int level, int limit);
    // Joins, keeps or leaves the queue of poll.region and pairs the poller with a waiting player.
    std::optional<RacePartner> racePoll(const RacePoll& poll);
    // The server gave player id the NPC npcId as its partner in region.
    void npcPaired(const std::string& id, const std::string& npcId, int region);
    // Stored always; counted for the ranking only when the server paired the two in that region. A forfeit
    // (the back key) is a score of 0 that is no draw without a final progress report before it: after one, a
    // 0 is a result. For a racer who reported progress against a partner who did, the verdict is the
    // server's, from the racer's final score and the partner's (a forfeit loses; a partner who left, or is
    // late, counts at its last report and stays there); otherwise the reporter's own isWin stands.
    RaceVerdict raceResult(const RaceResult& result);
    // id's latest score in the race the server paired it with partnerId (final when done: a final score
    // stays), and the partner's. Empty when the server made no such pairing, or id has reported its result.
    std::optional<RaceProgress> raceProgress(const std::string& id, const std::string& partnerId, int score,
                                             bool done);
    void scoreNews(const DuelResult& news);
    std::int64_t defence(const DuelResult& record);
    // The player id avenges (or fails to avenge) record incrementId that enemyId made against it.
    Revenge revenge(const std::string& id, const std::string& enemyId, std::int64_t incrementId, int isWin);

    // Stores tokenHash as the device's secret; false when the device already has one or has played
    // already (its id may be public by then).
    bool registerDevice(const std::string& id, const std::string& tokenHash);
    // The stored secret of a device, empty when it has none.
    std::string tokenHash(const std::string& id);
    // The player's revenge candidates, newest first; marks every message of the player read.
    std::vector<Message> openMessages(const std::string& id);
    // The revenges taken on the player's defence records, newest first (at most 100); they light the
    // message badge until openMessages.
    std::vector<RevengeReport> revengeReports(const std::string& id);
    void reportScore(const std::string& id, const std::string& name, int score);
    void reportLevel(const std::string& id, const std::string& name, int level);
    void rename(const std::string& id, const std::string& name);
    Rankings rankings();

private:
    void migrate();
    // Whether this poll of region deletes the entries that are gone (one poll per kSweepMs).
    bool sweepDue(std::int64_t region, std::int64_t now);
    void report(const char* board, const std::string& id, const std::string& name, int value);
    void remember(SqlConnection& sql, const std::string& id, const std::string& partnerId,
                  std::int64_t region, std::int64_t now);
    void touchPlayer(SqlConnection& sql, const std::string& id, const std::string& name, int level, int hero);

    Database& database_;
    std::function<std::int64_t()> now_;
    std::atomic<std::int64_t> nextSweep_[2] = {0, 0};
};

} // namespace server

#include "GameStore.h"

#include <algorithm>
#include <chrono>

namespace server {

namespace {

// A NULL or a text cell gives 0, so callers for whom NULL means something else must test for it
// first.
std::int64_t integer(const SqlValue& value) {
    const auto* number = std::get_if<std::int64_t>(&value);
    return number ? *number : 0;
}

int small(const SqlValue& value) {
    return static_cast<int>(integer(value));
}

// A NULL or a number gives an empty string, which tokenHash() uses to say that there is no token.
std::string text(const SqlValue& value) {
    const auto* string = std::get_if<std::string>(&value);
    return string ? *string : std::string();
}

// Each step of the schema, in order; a store at step N gets the steps after N at start. "{id}" stands for
// the dialect's automatically numbered key; a statement marked "{postgresql} " runs on that store only.
const std::vector<std::vector<std::string>>& migrations() {
    // NOLINTBEGIN(bugprone-suspicious-missing-comma): long statements are literals joined on purpose
    static const std::vector<std::vector<std::string>> steps = {
        {
            "CREATE TABLE players (id TEXT PRIMARY KEY, name TEXT NOT NULL, level BIGINT NOT NULL, hero "
            "BIGINT NOT "
            "NULL, race_score BIGINT, race_badge BIGINT NOT NULL DEFAULT 0, token_hash TEXT)",
            "CREATE TABLE news (player TEXT NOT NULL, course BIGINT NOT NULL, name TEXT NOT NULL, level "
            "BIGINT NOT "
            "NULL, hero BIGINT NOT NULL, score BIGINT NOT NULL, is_win BIGINT NOT NULL, time BIGINT NOT "
            "NULL, "
            "PRIMARY KEY (player, course))",
            "CREATE INDEX news_level ON news (level)",
            "CREATE TABLE defences (id {id}, player TEXT NOT NULL, enemy TEXT NOT NULL, name TEXT NOT NULL, "
            "level "
            "BIGINT NOT NULL, hero BIGINT NOT NULL, course BIGINT NOT NULL, score BIGINT NOT NULL, time "
            "BIGINT NOT "
            "NULL, unread BIGINT NOT NULL DEFAULT 1, avenged BIGINT NOT NULL DEFAULT 0, outcome BIGINT, "
            "report_unread BIGINT NOT NULL DEFAULT 0)",
            "CREATE INDEX defences_enemy ON defences (enemy, unread)",
            "CREATE INDEX defences_player ON defences (player, report_unread)",
            "CREATE INDEX defences_level ON defences (level)",
            // One row per region, which matchmaking polls once locked (dropped in a later step).
            "CREATE TABLE race_regions (region BIGINT PRIMARY KEY, polls BIGINT NOT NULL)",
            "INSERT INTO race_regions (region, polls) VALUES (1, 0), (2, 0)",
            "CREATE TABLE race_queue (player TEXT PRIMARY KEY, region BIGINT NOT NULL, name TEXT NOT NULL, "
            "hero "
            "BIGINT NOT NULL, level BIGINT NOT NULL, polled BIGINT NOT NULL, joined BIGINT NOT NULL, partner "
            "TEXT, "
            "partner_name TEXT, partner_region BIGINT, partner_hero BIGINT, partner_level BIGINT, "
            "partner_score "
            "BIGINT)",
            "CREATE INDEX race_queue_waiting ON race_queue (region, partner, joined)",
            "CREATE INDEX race_queue_polled ON race_queue (region, polled)",
            "CREATE TABLE race_results (id {id}, player TEXT NOT NULL, partner TEXT NOT NULL, region BIGINT "
            "NOT "
            "NULL, level BIGINT NOT NULL, name TEXT NOT NULL, partner_name TEXT NOT NULL, score BIGINT NOT "
            "NULL, "
            "partner_score BIGINT NOT NULL, hero BIGINT NOT NULL, partner_hero BIGINT NOT NULL, is_win "
            "BIGINT NOT "
            "NULL, time BIGINT NOT NULL)",
            "CREATE INDEX race_results_wins ON race_results (region, is_win)",
            "CREATE TABLE rankings (player TEXT NOT NULL, board TEXT NOT NULL, name TEXT NOT NULL, value "
            "BIGINT NOT "
            "NULL, time BIGINT NOT NULL, PRIMARY KEY (player, board))",
            "CREATE INDEX rankings_board ON rankings (board, value)",
        },
        {
            // Whether the player of a paired entry has been told its match: until then the entry stays.
            "ALTER TABLE race_queue ADD COLUMN seen BIGINT NOT NULL DEFAULT 0",
            // The pairings the server made (partner an NPC's id or a player's), each good for one result.
            "CREATE TABLE race_pairings (player TEXT NOT NULL, partner TEXT NOT NULL, region BIGINT NOT "
            "NULL, time "
            "BIGINT NOT NULL, PRIMARY KEY (player, partner, region))",
            // Results from before pairings were kept were all counted.
            "ALTER TABLE race_results ADD COLUMN counted BIGINT NOT NULL DEFAULT 1",
        },
        {
            // What the duel lookup reads: the newest records of one level.
            "CREATE INDEX news_level_time ON news (level, time)",
            "CREATE INDEX defences_level_time ON defences (level, time)",
            "DROP INDEX news_level",
            "DROP INDEX defences_level",
        },
        {
            // Matchmaking polls claim queue entries one by one now instead of locking their region.
            "DROP TABLE race_regions",
        },
        {
            // Each racer's latest score in its live race, one row per pairing; final once done.
            "CREATE TABLE race_progress (player TEXT NOT NULL, partner TEXT NOT NULL, score BIGINT NOT NULL, "
            "done "
            "BIGINT NOT NULL, time BIGINT NOT NULL, PRIMARY KEY (player, partner))",
            "CREATE INDEX race_progress_time ON race_progress (time)",
        },
        {
            // A poll changes no indexed column of its entry, and on PostgreSQL finds room for the new row
            // version in the same page: polls then leave no dead rows for a vacuum, the page prunes them
            // itself.
            "DROP INDEX race_queue_polled",
            "{postgresql} ALTER TABLE race_queue SET (fillfactor = 50)",
        }};
    // NOLINTEND(bugprone-suspicious-missing-comma)
    return steps;
}

// The statement in sql's dialect, or none when it is marked "{DIALECT} " for another store only.
std::optional<std::string> withDialect(std::string sql, const SqlConnection& store) {
    if (sql.starts_with("{")) {
        const std::string mark = std::string("{") + store.dialect() + "} ";
        if (!sql.starts_with(mark)) {
            return std::nullopt;
        }
        sql.erase(0, mark.size());
    }
    auto at = sql.find("{id}");
    if (at != std::string::npos) {
        sql.replace(at, 4, store.autoIdColumn());
    }
    return sql;
}

// Board names are stored in the rankings rows, so a changed name would no longer find the rows
// written under the old one.
constexpr const char* kBoardNormal = "normal";
constexpr const char* kBoardDuel = "duel";

} // namespace

GameStore::GameStore(Database& database, std::function<std::int64_t()> now)
    : database_(database), now_(std::move(now)) {
    // Runs before the constructor returns, so a store whose schema cannot be brought up to date is
    // never handed out.
    migrate();
}

std::int64_t GameStore::systemNow() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void GameStore::migrate() {
    database_.transaction(true, [&](SqlConnection& sql) {
        sql.lockSchema();
        sql.run("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)", {});
        auto rows = sql.run("SELECT MAX(version) FROM schema_version", {});
        std::int64_t version = rows.empty() ? 0 : integer(rows[0][0]);
        const auto& steps = migrations();
        for (std::size_t step = static_cast<std::size_t>(version); step < steps.size(); ++step) {
            for (const auto& statement : steps[step]) {
                if (auto own = withDialect(statement, sql)) {
                    sql.run(*own, {});
                }
            }
            sql.run("INSERT INTO schema_version (version) VALUES (?)", {static_cast<std::int64_t>(step + 1)});
        }
    });
}

void GameStore::touchPlayer(SqlConnection& sql, const std::string& id, const std::string& name, int level,
                            int hero) {
    // Unchanged rows are left alone: a poll a second per player would otherwise write each row anew.
    sql.run("INSERT INTO players (id, name, level, hero) VALUES (?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET "
            "name = excluded.name, level = excluded.level, hero = excluded.hero WHERE players.name <> "
            "excluded.name "
            "OR players.level <> excluded.level OR players.hero <> excluded.hero",
            {id, name, std::int64_t{level}, std::int64_t{hero}});
}

bool GameStore::messageBadge(const std::string& id) {
    auto rows =
        database_.query("SELECT EXISTS (SELECT 1 FROM defences WHERE enemy = ? AND unread = 1) OR EXISTS "
                        "(SELECT 1 FROM defences WHERE player = ? AND report_unread = 1)",
                        {id, id});
    // SQLite answers 0 or 1, PostgreSQL 'f' or 't'.
    const SqlValue& value = rows.at(0).at(0);
    return std::holds_alternative<std::int64_t>(value) ? integer(value) != 0 : text(value) == "t";
}

bool GameStore::raceBadge(const std::string& id) {
    auto rows = database_.query("SELECT race_badge FROM players WHERE id = ?", {id});
    // A player without a row has no badge.
    return !rows.empty() && integer(rows[0][0]) != 0;
}

std::vector<DuelRecord> GameStore::duelCandidates(const std::string& id, int level, int limit) {
    // Nearest levels first, newest first within a distance. Each statement reads one level of one table
    // along its (level, time) index and at most limit rows of it, so a lookup reads a bounded number of rows
    // however many records there are.
    static const std::string kSql[] = {
        "SELECT player, name, hero, level, score, course, time FROM news WHERE level = ? AND player <> ? "
        "ORDER "
        "BY time DESC LIMIT ?",
        "SELECT player, name, hero, level, score, course, time FROM defences WHERE level = ? AND player <> ? "
        "ORDER BY time DESC LIMIT ?",
    };
    std::vector<DuelRecord> records;
    database_.transaction(false, [&](SqlConnection& sql) {
        records.clear();
        for (int distance = 0; distance <= kNearLevels && static_cast<int>(records.size()) < limit;
             ++distance) {
            std::vector<std::pair<std::int64_t, DuelRecord>> near;
            for (int at : {level - distance, level + distance}) {
                for (const auto& statement : kSql) {
                    for (const auto& row : sql.run(statement, {std::int64_t{at}, id, std::int64_t{limit}})) {
                        near.push_back({integer(row[6]),
                                        {text(row[0]), text(row[1]), small(row[2]), small(row[3]),
                                         small(row[4]), small(row[5])}});
                    }
                }
                if (distance == 0) {
                    break;
                }
            }
            std::stable_sort(near.begin(), near.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
            for (auto& [time, record] : near) {
                if (static_cast<int>(records.size()) == limit) {
                    break;
                }
                records.push_back(std::move(record));
            }
        }
    });
    return records;
}

bool GameStore::sweepDue(std::int64_t region, std::int64_t now) {
    auto& next = nextSweep_[region - 1];
    std::int64_t due = next.load();
    return now >= due && next.compare_exchange_strong(due, now + kSweepMs);
}

std::optional<RacePartner> GameStore::racePoll(const RacePoll& poll) {
    std::optional<RacePartner> partner;
    std::int64_t now = now_();
    std::int64_t region = poll.region;
    auto matched = [&](const SqlRow& row) {
        partner = RacePartner{text(row[0]),  text(row[1]),  small(row[2]),
                              small(row[3]), small(row[4]), std::nullopt};
        if (!std::holds_alternative<std::nullptr_t>(row[5])) {
            partner->score = small(row[5]);
        }
    };
    // An entry nobody needs any more: its player stopped polling and is not waiting to be told a match (or
    // has not come for that for a long while). Its parameters: the two times before which a poll is too old.
    const std::string gone = "polled < ? AND (partner IS NULL OR seen = 1 OR polled < ?)";
    const std::vector<SqlValue> goneSince = {now - kQueueExpiryMs, now - kUnseenPairingMs};
    // Keeps the poller's entry alive and answers its match; locks the entry first, so that a pairing
    // another poll commits meanwhile is seen here and never overwritten below.
    const std::string keep =
        "UPDATE race_queue SET polled = ?, seen = CASE WHEN partner IS NULL THEN 0 ELSE 1 END "
        "WHERE player = ? AND NOT (" +
        gone +
        ") RETURNING partner, partner_name, partner_region, partner_hero, partner_level, "
        "partner_score";
    const bool sweep = sweepDue(region, now);
    database_.transaction(true, [&](SqlConnection& sql) {
        partner.reset();
        // The queue is rebuilt by the next polls, so its commits need not wait for the disk.
        sql.relaxDurability();
        // Polls of a region share no row: each claims the entries it changes and skips those others hold,
        // so any number of them (and of server processes) run side by side. Entries that are gone are
        // never paired, and a few times a second one poll of the region deletes them.
        if (sweep) {
            sql.run("DELETE FROM race_queue WHERE player IN (SELECT player FROM race_queue WHERE region = ? "
                    "AND " +
                        gone + " LIMIT 100" + sql.skipLocked("race_queue") + ")",
                    {region, goneSince[0], goneSince[1]});
        }
        touchPlayer(sql, poll.id, poll.name, poll.level, poll.hero);
        std::vector<SqlRow> mine;
        if (poll.first) {
            // A new run: forget the last one and take the race badge down (the player is on the race page).
            sql.run("DELETE FROM race_queue WHERE player = ?", {poll.id});
            sql.run("UPDATE players SET race_badge = 0 WHERE id = ? AND race_badge <> 0", {poll.id});
        } else {
            mine = sql.run(keep, {now, poll.id, goneSince[0], goneSince[1]});
            if (mine.empty()) {
                sql.run("DELETE FROM race_queue WHERE player = ? AND " + gone,
                        {poll.id, goneSince[0], goneSince[1]});
            }
        }
        if (mine.empty()) {
            auto joined = sql.run(
                "INSERT INTO race_queue (player, region, name, hero, level, polled, joined) VALUES "
                "(?, ?, ?, ?, ?, ?, ?) ON CONFLICT (player) DO NOTHING RETURNING player",
                {poll.id, region, poll.name, std::int64_t{poll.hero}, std::int64_t{poll.level}, now, now});
            if (joined.empty()) {
                // Another poll of this player's (or a pairing) came in between.
                mine = sql.run(keep, {now, poll.id, goneSince[0], goneSince[1]});
            }
        }
        if (!mine.empty() && !std::holds_alternative<std::nullptr_t>(mine[0][0])) {
            matched(mine[0]);
            return;
        }
        auto waiting =
            sql.run("SELECT q.player, q.name, q.region, q.hero, q.level, p.race_score, me.race_score FROM "
                    "race_queue q LEFT JOIN players p ON p.id = q.player LEFT JOIN players me ON me.id = ? "
                    "WHERE q.region = ? AND q.partner IS NULL AND q.player <> ? AND q.polled >= ? ORDER BY "
                    "q.joined, q.player LIMIT 1" +
                        sql.skipLocked("q"),
                    {poll.id, region, poll.id, now - kQueueExpiryMs});
        if (waiting.empty()) {
            if (poll.last) {
                sql.run("DELETE FROM race_queue WHERE player = ?", {poll.id});
            }
            return;
        }
        const auto& other = waiting[0];
        const std::string pair = "UPDATE race_queue SET partner = ?, partner_name = ?, partner_region = ?, "
                                 "partner_hero = ?, partner_level = ?, partner_score = ? WHERE player = ?";
        sql.run(pair, {other[0], other[1], other[2], other[3], other[4], other[5], poll.id});
        sql.run(pair, {poll.id, poll.name, region, std::int64_t{poll.hero}, std::int64_t{poll.level},
                       other[6], other[0]});
        sql.run("UPDATE race_queue SET seen = 1 WHERE player = ?", {poll.id});
        const std::string id = text(other[0]);
        remember(sql, poll.id, id, region, now);
        remember(sql, id, poll.id, region, now);
        matched(other);
    });
    return partner;
}

void GameStore::remember(SqlConnection& sql, const std::string& id, const std::string& partnerId,
                         std::int64_t region, std::int64_t now) {
    sql.run(
        "INSERT INTO race_pairings (player, partner, region, time) VALUES (?, ?, ?, ?) ON CONFLICT (player, "
        "partner, region) DO UPDATE SET time = excluded.time",
        {id, partnerId, region, now});
    // A new race of the two: the reports of their last one are over.
    sql.run("DELETE FROM race_progress WHERE player = ? AND partner = ?", {id, partnerId});
}

void GameStore::npcPaired(const std::string& id, const std::string& npcId, int region) {
    std::int64_t now = now_();
    database_.transaction(true,
                          [&](SqlConnection& sql) { remember(sql, id, npcId, std::int64_t{region}, now); });
}

RaceVerdict GameStore::raceResult(const RaceResult& result) {
    std::int64_t now = now_();
    RaceVerdict verdict;
    database_.transaction(true, [&](SqlConnection& sql) {
        verdict = {result.isWin, result.partnerScore};
        // A result counts for the ranking only once per pairing the server made, and only for a while.
        sql.run("DELETE FROM race_pairings WHERE time < ?", {now - kPairingResultMs});
        sql.run("DELETE FROM race_progress WHERE time < ?", {now - kPairingResultMs});
        const bool paired =
            !sql.run("DELETE FROM race_pairings WHERE player = ? AND partner = ? AND region = ? "
                     "RETURNING player",
                     {result.id, result.partnerId, std::int64_t{result.region}})
                 .empty();
        const std::string progressSql =
            "SELECT score, done FROM race_progress WHERE player = ? AND partner = ?";
        auto mine = paired ? sql.run(progressSql, {result.id, result.partnerId}) : std::vector<SqlRow>{};
        auto theirs = paired ? sql.run(progressSql, {result.partnerId, result.id}) : std::vector<SqlRow>{};
        // A forfeit (the back key) is a result of 0 that is no draw without a final progress report before
        // it; after a final report a 0 is a result. A result whose final report was lost stands for it.
        const bool live = !mine.empty();
        const bool done = live && integer(mine[0][1]) != 0;
        const bool forfeit = !done && result.score == 0 && result.isWin == 0;
        if (forfeit) {
            verdict.isWin = 0;
        }
        // Only a racer who reported progress is decided by the server; the others keep their own word.
        if (live && !theirs.empty()) {
            // Final, or where a partner who left (or is late) stopped: it stays there, so the partner's own
            // verdict is decided against the same two scores.
            const int score = done ? small(mine[0][0]) : result.score;
            verdict.partnerScore = small(theirs[0][0]);
            if (!forfeit) {
                verdict.isWin = score > verdict.partnerScore ? 1 : score == verdict.partnerScore ? 2 : 0;
            }
            sql.run("UPDATE race_progress SET done = 1 WHERE player = ? AND partner = ? AND done = 0",
                    {result.partnerId, result.id});
        }
        // The partner's progress reports read this racer as done from now on: at its final score, at its last
        // reported one after a forfeit, else at the result's.
        if (paired && !live) {
            sql.run("INSERT INTO race_progress (player, partner, score, done, time) VALUES (?, ?, ?, 1, ?)",
                    {result.id, result.partnerId, std::int64_t{result.score}, now});
        } else if (paired && (done || forfeit)) {
            sql.run("UPDATE race_progress SET done = 1, time = ? WHERE player = ? AND partner = ?",
                    {now, result.id, result.partnerId});
        } else if (paired) {
            sql.run("UPDATE race_progress SET score = ?, done = 1, time = ? WHERE player = ? AND partner = ?",
                    {std::int64_t{result.score}, now, result.id, result.partnerId});
        }
        sql.run("INSERT INTO race_results (player, partner, region, level, name, partner_name, score, "
                "partner_score, hero, partner_hero, is_win, time, counted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, "
                "?, ?)",
                {result.id, result.partnerId, std::int64_t{result.region}, std::int64_t{result.level},
                 result.name, result.partnerName, std::int64_t{result.score},
                 std::int64_t{verdict.partnerScore}, std::int64_t{result.hero},
                 std::int64_t{result.partnerHero}, std::int64_t{verdict.isWin}, now,
                 std::int64_t{paired ? 1 : 0}});
        touchPlayer(sql, result.id, result.name, result.level, result.hero);
        if (!forfeit) {
            sql.run("UPDATE players SET race_score = ? WHERE id = ?",
                    {std::int64_t{result.score}, result.id});
        }
        // Only a real player has a row; an NPC's id matches none.
        if (result.partnerId != result.id) {
            sql.run("UPDATE players SET race_badge = 1 WHERE id = ?", {result.partnerId});
        }
    });
    return verdict;
}

std::optional<RaceProgress> GameStore::raceProgress(const std::string& id, const std::string& partnerId,
                                                    int score, bool done) {
    std::optional<RaceProgress> progress;
    std::int64_t now = now_();
    database_.transaction(true, [&](SqlConnection& sql) {
        progress.reset();
        // The pairing goes with the racer's result, so a race already reported takes no more reports.
        if (sql.run("SELECT 1 FROM race_pairings WHERE player = ? AND partner = ? AND time >= ? LIMIT 1",
                    {id, partnerId, now - kPairingResultMs})
                .empty()) {
            return;
        }
        sql.run("INSERT INTO race_progress (player, partner, score, done, time) VALUES (?, ?, ?, ?, ?) ON "
                "CONFLICT "
                "(player, partner) DO UPDATE SET score = excluded.score, done = excluded.done, time = "
                "excluded.time "
                "WHERE race_progress.done = 0",
                {id, partnerId, std::int64_t{score}, std::int64_t{done ? 1 : 0}, now});
        progress = RaceProgress{};
        auto theirs = sql.run("SELECT score, done, time FROM race_progress WHERE player = ? AND partner = ?",
                              {partnerId, id});
        if (!theirs.empty()) {
            progress->vsScore = small(theirs[0][0]);
            progress->vsDone = integer(theirs[0][1]) != 0 || integer(theirs[0][2]) < now - kProgressExpiryMs;
        }
    });
    return progress;
}

void GameStore::scoreNews(const DuelResult& news) {
    std::int64_t now = now_();
    database_.transaction(true, [&](SqlConnection& sql) {
        sql.run("INSERT INTO news (player, course, name, level, hero, score, is_win, time) VALUES (?, ?, ?, "
                "?, ?, ?, "
                "?, ?) ON CONFLICT (player, course) DO UPDATE SET name = excluded.name, level = "
                "excluded.level, hero "
                "= excluded.hero, score = excluded.score, is_win = excluded.is_win, time = excluded.time",
                {news.id, std::int64_t{news.course}, news.name, std::int64_t{news.level},
                 std::int64_t{news.hero}, std::int64_t{news.score}, std::int64_t{news.isWin}, now});
        touchPlayer(sql, news.id, news.name, news.level, news.hero);
    });
}

std::int64_t GameStore::defence(const DuelResult& record) {
    std::int64_t now = now_();
    std::int64_t id = 0;
    database_.transaction(true, [&](SqlConnection& sql) {
        auto rows = sql.run(
            "INSERT INTO defences (player, enemy, name, level, hero, course, score, time) VALUES (?, "
            "?, ?, ?, ?, ?, ?, ?) RETURNING id",
            {record.id, record.enemyId, record.name, std::int64_t{record.level}, std::int64_t{record.hero},
             std::int64_t{record.course}, std::int64_t{record.score}, now});
        id = integer(rows.at(0).at(0));
        touchPlayer(sql, record.id, record.name, record.level, record.hero);
    });
    return id;
}

GameStore::Revenge GameStore::revenge(const std::string& id, const std::string& enemyId,
                                      std::int64_t incrementId, int isWin) {
    Revenge outcome = Revenge::NoSuchRecord;
    database_.transaction(true, [&](SqlConnection& sql) {
        auto changed =
            sql.run("UPDATE defences SET avenged = 1, outcome = ?, report_unread = 1 WHERE id = ? AND "
                    "enemy = ? AND player = ? AND avenged = 0 RETURNING id",
                    {std::int64_t{isWin}, incrementId, id, enemyId});
        if (!changed.empty()) {
            outcome = Revenge::Recorded;
            return;
        }
        auto known = sql.run("SELECT id FROM defences WHERE id = ? AND enemy = ? AND player = ?",
                             {incrementId, id, enemyId});
        outcome = known.empty() ? Revenge::NoSuchRecord : Revenge::AlreadyRecorded;
    });
    return outcome;
}

bool GameStore::registerDevice(const std::string& id, const std::string& tokenHash) {
    bool registered = false;
    database_.transaction(true, [&](SqlConnection& sql) {
        // Only an id the server has never seen: one that has played may have been handed out (a duel lookup
        // names its players), and whoever registered it first would own its messages.
        auto rows =
            sql.run("INSERT INTO players (id, name, level, hero, token_hash) VALUES (?, '', 0, 1, ?) ON "
                    "CONFLICT (id) DO NOTHING RETURNING id",
                    {id, tokenHash});
        registered = !rows.empty();
    });
    return registered;
}

// Empty both for an unknown player and for one without a token; DeviceToken::matches() accepts
// nothing against an empty hash.
std::string GameStore::tokenHash(const std::string& id) {
    auto rows = database_.query("SELECT token_hash FROM players WHERE id = ?", {id});
    return rows.empty() ? std::string() : text(rows[0][0]);
}

std::vector<Message> GameStore::openMessages(const std::string& id) {
    std::vector<Message> messages;
    database_.transaction(true, [&](SqlConnection& sql) {
        auto rows =
            sql.run("SELECT id, player, name, level, hero, course, score, time, avenged FROM defences WHERE "
                    "enemy = ? ORDER BY id DESC LIMIT 100",
                    {id});
        messages.clear();
        for (const auto& row : rows) {
            messages.push_back({integer(row[0]), text(row[1]), text(row[2]), small(row[3]), small(row[4]),
                                small(row[5]), small(row[6]), integer(row[7]) / 1000, integer(row[8]) != 0});
        }
        sql.run("UPDATE defences SET unread = 0 WHERE enemy = ? AND unread = 1", {id});
        sql.run("UPDATE defences SET report_unread = 0 WHERE player = ? AND report_unread = 1", {id});
    });
    return messages;
}

std::vector<RevengeReport> GameStore::revengeReports(const std::string& id) {
    auto rows = database_.query("SELECT d.enemy, COALESCE(p.name, ''), d.course, d.score, "
                                "COALESCE(d.outcome, 0), d.time FROM defences d "
                                "LEFT JOIN players p ON p.id = d.enemy WHERE d.player = ? AND d.avenged = 1 "
                                "ORDER BY d.id DESC LIMIT 100",
                                {id});
    std::vector<RevengeReport> reports;
    reports.reserve(rows.size());
    for (const auto& row : rows) {
        reports.push_back({text(row[0]), text(row[1]), small(row[2]), small(row[3]), small(row[4]),
                           integer(row[5]) / 1000});
    }
    return reports;
}

void GameStore::report(const char* board, const std::string& id, const std::string& name, int value) {
    std::int64_t now = now_();
    database_.transaction(true, [&](SqlConnection& sql) {
        // Keeps the best value; a lower one only renames the entry.
        sql.run("INSERT INTO rankings (player, board, name, value, time) VALUES (?, ?, ?, ?, ?) ON CONFLICT "
                "(player, "
                "board) DO UPDATE SET name = excluded.name, value = CASE WHEN excluded.value > "
                "rankings.value THEN "
                "excluded.value ELSE rankings.value END, time = excluded.time",
                {id, std::string(board), name, std::int64_t{value}, now});
    });
}

void GameStore::reportScore(const std::string& id, const std::string& name, int score) {
    report(kBoardNormal, id, name, score);
}

void GameStore::reportLevel(const std::string& id, const std::string& name, int level) {
    report(kBoardDuel, id, name, level);
}

// Changes the name in players and on the boards; the race ranking follows because it reads names
// from players. News, defence and race records keep the name they were written with.
void GameStore::rename(const std::string& id, const std::string& name) {
    database_.transaction(true, [&](SqlConnection& sql) {
        sql.run("UPDATE players SET name = ? WHERE id = ?", {name, id});
        sql.run("UPDATE rankings SET name = ? WHERE player = ?", {name, id});
    });
}

Rankings GameStore::rankings() {
    Rankings rankings;
    database_.transaction(false, [&](SqlConnection& sql) {
        rankings = Rankings();
        auto board = [&](const char* which, std::vector<RankEntry>& out) {
            for (const auto& row :
                 sql.run("SELECT name, value FROM rankings WHERE board = ? ORDER BY value DESC, "
                         "time, player LIMIT ?",
                         {std::string(which), std::int64_t{kRankingSize}})) {
                out.push_back({text(row[0]), integer(row[1])});
            }
        };
        board(kBoardNormal, rankings.normal);
        board(kBoardDuel, rankings.duel);
        for (std::int64_t region = 1; region <= 2; ++region) {
            for (const auto& row :
                 sql.run("SELECT MAX(p.name), COUNT(*) AS wins FROM race_results r JOIN players p "
                         "ON p.id = r.player WHERE r.region = ? AND r.is_win = 1 AND r.counted = 1 GROUP BY "
                         "r.player "
                         "ORDER BY wins DESC, r.player LIMIT ?",
                         {region, std::int64_t{kRankingSize}})) {
                rankings.race[region - 1].push_back({text(row[0]), integer(row[1])});
            }
        }
    });
    return rankings;
}

} // namespace server

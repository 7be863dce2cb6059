// One suite for every store: SQLite and PostgreSQL must behave the same.
#include "GameStore.h"

#include "PostgresCluster.h"
#include "TestStores.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using server::GameStore;

// Tests the store directly, without HTTP, on a clock that moves only when a test moves it. Expiry
// and message times can thus be checked to the millisecond without waiting.
class GameStoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        folder_ = TestStores::freshFolder("skylarken-store");
        url_ = TestStores::url(GetParam(), folder_);
        if (url_.empty()) {
            GTEST_SKIP() << PostgresCluster::reason();
        }
        open();
    }
    void TearDown() override {
        store_.reset();
        database_.reset();
        fs::remove_all(folder_);
    }
    // Opens the store on url_, or reopens it when a test calls this again. The URL stays the same,
    // so a second call finds the data of the first.
    void open() {
        // GameStore was given a reference to *database_, so it must be gone before database_ is
        // replaced.
        store_.reset();
        database_ = server::Database::open(url_, "");
        // The lambda reads now_ at each call, so a later change to now_ is seen by the store
        // already open.
        store_ = std::make_unique<GameStore>(*database_, [this] { return now_.load(); });
    }
    // Every poller has hero 3 and level 7, so a partner can be told apart by its id, its name and
    // its region.
    server::RacePoll poll(const std::string& id, int region = 1, bool first = false, bool last = false) {
        return {id, "name-" + id, region, 3, 7, first, last};
    }
    server::DuelResult duel(const std::string& id, const std::string& enemy, int level, int course = 2) {
        return {id, enemy, "name-" + id, level, 5, course, 40, 1};
    }

    fs::path folder_;
    std::string url_;
    // Milliseconds since 1970. It is atomic because the store may ask for the time from many
    // threads at once in the parallel test.
    std::atomic<std::int64_t> now_{1'700'000'000'000};
    std::unique_ptr<server::Database> database_;
    std::unique_ptr<GameStore> store_;
};

TEST_P(GameStoreTest, DefenceRecordIsAnUnreadMessageOfItsEnemyUntilOpened) {
    EXPECT_FALSE(store_->messageBadge("bob"));
    std::int64_t first = store_->defence(duel("al", "bob", 4));
    // One second later, so the two records have different times and the newest-first order is
    // clear.
    now_ += 1000;
    std::int64_t second = store_->defence(duel("cy", "bob", 6, 3));
    EXPECT_GT(second, first);
    EXPECT_TRUE(store_->messageBadge("bob"));
    EXPECT_FALSE(store_->messageBadge("al")); // the maker of a record gets no message

    auto messages = store_->openMessages("bob");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].incrementId, second); // newest first
    EXPECT_EQ(messages[0].enemyId, "cy");
    EXPECT_EQ(messages[0].level, 6);
    EXPECT_EQ(messages[0].course, 3);
    // The store gives message times in whole seconds: the clock stands at 1'700'000'001'000, so
    // 1'700'000'001 is expected.
    EXPECT_EQ(messages[0].time, now_ / 1000);
    EXPECT_EQ(messages[1].enemyId, "al");
    // openMessages has marked both as read, which is what clears the badge.
    EXPECT_FALSE(store_->messageBadge("bob"));
    EXPECT_EQ(store_->openMessages("bob").size(), 2u); // read, not gone
}

TEST_P(GameStoreTest, RevengeIsRecordedOnceAndTellsTheAvengedPlayer) {
    std::int64_t record = store_->defence(duel("al", "bob", 4));
    store_->openMessages("bob");
    // The arguments are the avenger, the maker of the record, the record's number and the outcome.
    // Bob may report because al's record names him as the enemy.
    EXPECT_EQ(store_->revenge("bob", "al", record, 1), GameStore::Revenge::Recorded);
    EXPECT_TRUE(store_->messageBadge("al"));
    // Al's message is read first, so that a second message caused by the resend would show as a
    // new badge.
    store_->openMessages("al");
    EXPECT_FALSE(store_->messageBadge("al"));
    // The resend is acknowledged but changes nothing: no new message, the first outcome stays.
    EXPECT_EQ(store_->revenge("bob", "al", record, 0), GameStore::Revenge::AlreadyRecorded);
    EXPECT_FALSE(store_->messageBadge("al"));
    EXPECT_TRUE(store_->openMessages("bob").at(0).avenged);
    // Only the record's own players can report on it.
    EXPECT_EQ(store_->revenge("cy", "al", record, 1), GameStore::Revenge::NoSuchRecord);
    EXPECT_EQ(store_->revenge("bob", "cy", record, 1), GameStore::Revenge::NoSuchRecord);
    // Only one record was made, so the next number belongs to none.
    EXPECT_EQ(store_->revenge("bob", "al", record + 1, 1), GameStore::Revenge::NoSuchRecord);
}

// The search is for level 10. Near ends at level 12, 2 away, and edge is at 15, 5 away, which
// gives the order; far is 20 away and drops out, and me is left out as the asker.
TEST_P(GameStoreTest, DuelCandidatesAreOtherPlayersNearTheLevelNearestFirst) {
    store_->scoreNews(duel("me", "", 10));
    store_->scoreNews(duel("near", "", 11));
    store_->scoreNews(duel("far", "", 30));
    // A defence record makes its author a candidate just as news does.
    store_->defence(duel("edge", "me", 15));
    store_->scoreNews(duel("near", "", 12, 2)); // replaces near's record on course 2
    auto candidates = store_->duelCandidates("me", 10, 10);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].id, "near");
    EXPECT_EQ(candidates[0].level, 12);
    EXPECT_EQ(candidates[0].name, "name-near");
    EXPECT_EQ(candidates[0].course, 2);
    EXPECT_EQ(candidates[1].id, "edge");
    // The highest stored level is 30, 70 below the one asked for, so nobody is near enough.
    EXPECT_TRUE(store_->duelCandidates("me", 100, 10).empty());
}

// The window reaches exactly kNearLevels either way, in the score news and in the defence records alike.
TEST_P(GameStoreTest, DuelCandidatesReachExactlyTheNearLevelsEitherWay) {
    constexpr int kLevel = 20;
    const int offsets[] = {-GameStore::kNearLevels - 1, -GameStore::kNearLevels, GameStore::kNearLevels,
                           GameStore::kNearLevels + 1};
    for (int offset : offsets) {
        store_->scoreNews(duel("news" + std::to_string(offset), "", kLevel + offset));
        store_->defence(duel("defence" + std::to_string(offset), "someone", kLevel + offset));
    }
    std::set<std::string> found;
    for (const auto& candidate : store_->duelCandidates("me", kLevel, 10))
        found.insert(candidate.id);
    const std::string near = std::to_string(GameStore::kNearLevels);
    EXPECT_EQ(found,
              (std::set<std::string>{"news-" + near, "news" + near, "defence-" + near, "defence" + near}));
}

TEST_P(GameStoreTest, DuelCandidatesAreAsManyAsTheLimitAndNoMore) {
    for (int level : {10, 11, 12})
        store_->scoreNews(duel("at" + std::to_string(level), "", level));
    for (int limit : {2, 3, 4}) {
        std::vector<std::string> ids;
        for (const auto& candidate : store_->duelCandidates("me", 10, limit))
            ids.push_back(candidate.id);
        const std::vector<std::string> nearest = {"at10", "at11", "at12"};
        EXPECT_EQ(ids, std::vector<std::string>(nearest.begin(), nearest.begin() + std::min(limit, 3)))
            << "limit " << limit;
    }
}

TEST_P(GameStoreTest, TwoWaitingPlayersArePairedAndKeepTheirMatch) {
    EXPECT_FALSE(store_->racePoll(poll("a", 1, true)));
    EXPECT_FALSE(store_->racePoll(poll("other-region", 2, true)));
    now_ += 1000;
    // Only a waits in region 1; the player in region 2 must not be offered although it is waiting
    // too.
    auto forB = store_->racePoll(poll("b", 1, true));
    ASSERT_TRUE(forB);
    EXPECT_EQ(forB->id, "a");
    EXPECT_EQ(forB->name, "name-a");
    EXPECT_EQ(forB->level, 7);
    EXPECT_FALSE(forB->score); // no race yet
    now_ += 1000;
    // A was paired by b's poll, not its own, and learns of it now. The polls after this one must
    // repeat the same match rather than look for a new partner.
    auto forA = store_->racePoll(poll("a"));
    ASSERT_TRUE(forA);
    EXPECT_EQ(forA->id, "b");
    ASSERT_TRUE(store_->racePoll(poll("a")));
    EXPECT_EQ(store_->racePoll(poll("b"))->id, "a");
    // A lone player is never paired with itself, even on the last poll.
    EXPECT_FALSE(store_->racePoll(poll("other-region", 2)));
    EXPECT_FALSE(store_->racePoll(poll("other-region", 2, false, true)));
}

TEST_P(GameStoreTest, QueueEntryExpiresAfterThreeSecondsWithoutPoll) {
    store_->racePoll(poll("a", 1, true));
    now_ += GameStore::kQueueExpiryMs + 1;
    EXPECT_FALSE(store_->racePoll(poll("b", 1, true)));
    now_ += GameStore::kQueueExpiryMs - 1;
    EXPECT_EQ(store_->racePoll(poll("c", 1, true))->id, "b");
}

// A paired player late to read its match still gets it, and nobody else meanwhile: no one-sided pairing.
TEST_P(GameStoreTest, APairedPlayerWhoIsLateStillGetsItsOwnMatch) {
    EXPECT_FALSE(store_->racePoll(poll("a", 1, true)));
    now_ += 1000;
    EXPECT_EQ(store_->racePoll(poll("b", 1, true))->id, "a");
    now_ += 11000; // a's next poll is late, long past the expiry of a waiting entry
    EXPECT_FALSE(store_->racePoll(poll("c", 1, true))) << "a is taken, b has its match";
    now_ += 1000;
    auto forA = store_->racePoll(poll("a"));
    ASSERT_TRUE(forA);
    EXPECT_EQ(forA->id, "b");
    EXPECT_FALSE(store_->racePoll(poll("c")));
    // Once told, a paired entry expires like any other; the one nobody reads goes after a long while.
    now_ += GameStore::kQueueExpiryMs + 1;
    EXPECT_FALSE(store_->racePoll(poll("c", 1, true)));
    now_ += 1000;
    EXPECT_EQ(store_->racePoll(poll("d", 1, true))->id, "c");
}

TEST_P(GameStoreTest, OnlyResultsOfPairingsTheServerMadeCountForTheRanking) {
    auto wins = [&] {
        auto list = store_->rankings().race[0];
        return list.empty() ? 0 : list[0].value;
    };
    store_->raceResult({"a", "b", 1, 7, "name-a", "name-b", 33, 20, 3, 4, 1}); // never paired
    EXPECT_EQ(wins(), 0);
    store_->racePoll(poll("a", 1, true));
    store_->racePoll(poll("b", 1, true));
    store_->raceResult({"a", "b", 2, 7, "name-a", "name-b", 33, 20, 3, 4, 1}); // paired in region 1 only
    EXPECT_EQ(wins(), 0);
    store_->raceResult({"a", "b", 1, 7, "name-a", "name-b", 33, 20, 3, 4, 1});
    EXPECT_EQ(wins(), 1);
    store_->raceResult({"a", "b", 1, 7, "name-a", "name-b", 33, 20, 3, 4, 1}); // the same pairing again
    EXPECT_EQ(wins(), 1);
    store_->raceResult({"a", "npc-01", 1, 7, "name-a", "Cloudlet", 33, 20, 3, 4, 1});
    EXPECT_EQ(wins(), 1);
    store_->npcPaired("a", "npc-01", 1);
    store_->raceResult({"a", "npc-01", 1, 7, "name-a", "Cloudlet", 33, 20, 3, 4, 1});
    EXPECT_EQ(wins(), 2);
    // A pairing is good for a result only for a while.
    store_->npcPaired("a", "npc-02", 1);
    now_ += GameStore::kPairingResultMs + 1;
    store_->raceResult({"a", "npc-02", 1, 7, "name-a", "Cloudlet", 33, 20, 3, 4, 1});
    EXPECT_EQ(wins(), 2);
}

TEST_P(GameStoreTest, QueueEntryPolledExactlyTheExpiryAgoIsStillWaiting) {
    store_->racePoll(poll("a", 1, true));
    now_ += GameStore::kQueueExpiryMs;
    auto partner = store_->racePoll(poll("b", 1, true));
    ASSERT_TRUE(partner);
    EXPECT_EQ(partner->id, "a");
}

// The poller's own entry, too: told its match, it is still there for a poll exactly the expiry later.
TEST_P(GameStoreTest, PairedPlayerPollingExactlyTheExpiryLaterIsStillToldItsMatch) {
    store_->racePoll(poll("a", 1, true));
    ASSERT_TRUE(store_->racePoll(poll("b", 1, true)));
    ASSERT_TRUE(store_->racePoll(poll("a")));
    now_ += GameStore::kQueueExpiryMs;
    auto partner = store_->racePoll(poll("a"));
    ASSERT_TRUE(partner);
    EXPECT_EQ(partner->id, "b");
}

// A newcomer is paired at once, so the store's own polls never leave two players waiting in a region;
// two such entries are written here directly, the later joiner first and with the smaller id, so that
// neither the order of the rows nor that of the ids can stand in for the time of joining.
TEST_P(GameStoreTest, AThirdPlayerIsPairedWithTheOneWhoHasWaitedLongest) {
    const std::int64_t now = now_.load();
    auto waiting = [&](const std::string& id, std::int64_t joined) {
        database_->transaction(true, [&](server::SqlConnection& sql) {
            sql.run("INSERT INTO race_queue (player, region, name, hero, level, polled, joined) "
                    "VALUES (?, 1, ?, 3, 7, ?, ?)",
                    {id, "name-" + id, now, joined});
        });
    };
    waiting("amy", now - 1000);
    waiting("zed", now - 2000);
    auto third = store_->racePoll(poll("cy", 1, true));
    ASSERT_TRUE(third);
    EXPECT_EQ(third->id, "zed") << "zed has waited longest";
    auto fourth = store_->racePoll(poll("dee", 1, true));
    ASSERT_TRUE(fourth);
    EXPECT_EQ(fourth->id, "amy");
}

// Entries that are gone stay in the table until the next sweep of their region; meanwhile they are never
// paired, and a player coming back is a newcomer, not told the match of its last run again.
TEST_P(GameStoreTest, AnEntryGoneButNotYetDeletedIsNeitherPairedNorToldItsOldMatch) {
    EXPECT_FALSE(store_->racePoll(poll("b", 1, true))); // b waits; the region was swept just now
    const std::int64_t now = now_.load();
    database_->transaction(true, [&](server::SqlConnection& sql) {
        const std::string entry =
            "INSERT INTO race_queue (player, region, name, hero, level, polled, joined, "
            "partner, partner_name, partner_region, partner_hero, partner_level, seen) "
            "VALUES (?, 1, 'N', 3, 7, ?, ?, ?, ?, 1, 3, 7, ?)";
        const std::int64_t gone = now - GameStore::kQueueExpiryMs - 1;
        sql.run(entry, {"zed", gone, now - 10000, nullptr, nullptr, std::int64_t{0}});
        sql.run(entry, {"yan", gone, now - 10000, "old", "name-old", std::int64_t{1}});
    });
    now_ += 1;
    auto forYan = store_->racePoll(poll("yan"));
    ASSERT_TRUE(forYan);
    EXPECT_EQ(forYan->id, "b") << "yan came back and joined anew, and zed has gone";
    EXPECT_FALSE(store_->racePoll(poll("c", 1, true)));
}

TEST_P(GameStoreTest, LastPollWithoutPartnerLeavesTheQueue) {
    store_->racePoll(poll("a", 1, true));
    // The last poll takes a out of the queue. The clock does not move in this test, so expiry
    // cannot be why b finds nobody.
    EXPECT_FALSE(store_->racePoll(poll("a", 1, false, true)));
    EXPECT_FALSE(store_->racePoll(poll("b", 1, true)));
}

TEST_P(GameStoreTest, RaceResultGivesScoreAndBadgeToRealPartnersOnly) {
    store_->racePoll(poll("a", 1, true));
    store_->racePoll(poll("b", 1, true));
    // A wins 33 to 20 in region 1. The badge goes to b, who is told of a race, and not to a, who
    // reported it.
    store_->raceResult({"a", "b", 1, 7, "name-a", "name-b", 33, 20, 3, 4, 1});
    store_->raceResult({"b", "npc-01", 1, 7, "name-b", "Cloudlet", 0, 5, 4, 1, 0}); // a forfeit
    EXPECT_TRUE(store_->raceBadge("b"));
    EXPECT_FALSE(store_->raceBadge("a"));
    EXPECT_FALSE(store_->raceBadge("npc-01"));
    // The next run's first poll takes the badge down; the partner's score is a's last race score.
    now_ += GameStore::kQueueExpiryMs + 1;
    store_->racePoll(poll("a", 2, true));
    auto partner = store_->racePoll(poll("b", 2, true));
    EXPECT_FALSE(store_->raceBadge("b"));
    ASSERT_TRUE(partner && partner->score);
    EXPECT_EQ(*partner->score, 33);
    // B's only result is the forfeit with score 0, which must not count as a score, so the field
    // stays empty.
    EXPECT_FALSE(store_->racePoll(poll("a", 2))->score); // b only forfeited

    auto rankings = store_->rankings();
    // Index 0 holds region 1 and index 1 region 2. A's single win is the only row: b's lost race
    // adds none, and the new pairing in region 2 has no result yet.
    ASSERT_EQ(rankings.race[0].size(), 1u);
    EXPECT_EQ(rankings.race[0][0].name, "name-a");
    EXPECT_EQ(rankings.race[0][0].value, 1);
    EXPECT_TRUE(rankings.race[1].empty());
}

// Two players paired by the server race live: each reports its score as it goes, then its final one, then its
// result. The verdict is the server's, from both sides' last reports.
TEST_P(GameStoreTest, LiveRaceVerdictComesFromBothSidesReports) {
    enum class Reporter {
        Final,   // progress, a final report, the result
        BackKey, // progress, then the forfeit's 0 without a final report
        Lost,    // progress, then the result without a final report (it was lost)
        None,    // no progress at all (a game without the live race)
    };
    enum class Partner { Final, Left, Racing, Silent };
    struct Row {
        const char* name;
        Reporter reporter;
        int score;
        int claimedWin; // what the reporter's own isWin says
        int partnerScore;
        Partner partner;
        int isWin;          // the server's verdict
        int verdictAgainst; // the partner's score it was decided against
        bool raceScoreKept; // the result becomes the player's race score
    };
    const Row rows[] = {
        {"win", Reporter::Final, 12, 1, 8, Partner::Final, 1, 8, true},
        {"lose", Reporter::Final, 5, 0, 9, Partner::Final, 0, 9, true},
        {"draw", Reporter::Final, 7, 2, 7, Partner::Final, 2, 7, true},
        {"zero is a result", Reporter::Final, 0, 0, 3, Partner::Final, 0, 3, true},
        {"zero draw", Reporter::Final, 0, 2, 0, Partner::Final, 2, 0, true},
        {"the server decides", Reporter::Final, 4, 1, 6, Partner::Final, 0, 6, true},
        {"partner left", Reporter::Final, 6, 0, 4, Partner::Left, 1, 4, true},
        {"partner still racing counts where it is", Reporter::Final, 6, 0, 9, Partner::Racing, 0, 9, true},
        {"partner never reported: own word", Reporter::Final, 6, 1, 0, Partner::Silent, 1, 20, true},
        {"back key forfeits", Reporter::BackKey, 0, 0, 2, Partner::Final, 0, 2, false},
        {"a lost final report: the result stands", Reporter::Lost, 6, 1, 4, Partner::Final, 1, 4, true},
        {"no progress: own word", Reporter::None, 3, 1, 5, Partner::Final, 1, 20, true},
        {"no progress: a zero that is no draw forfeits", Reporter::None, 0, 0, 5, Partner::Final, 0, 20,
         false},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string a = "a" + std::to_string(++n), b = "b" + std::to_string(n);
        now_ += GameStore::kQueueExpiryMs + 1;
        store_->racePoll(poll(a, 1, true));
        ASSERT_TRUE(store_->racePoll(poll(b, 1, true)));
        // What a has reported so far, and what b reads of a once a's result is in.
        const int shown = row.reporter == Reporter::Final  ? row.score
                          : row.reporter == Reporter::None ? 0
                                                           : 9;
        const int last = row.reporter == Reporter::BackKey ? shown : row.score;
        if (row.reporter != Reporter::None) {
            ASSERT_TRUE(store_->raceProgress(a, b, shown, false));
        }
        if (row.partner != Partner::Silent) {
            auto forB = store_->raceProgress(b, a, row.partnerScore, row.partner == Partner::Final);
            ASSERT_TRUE(forB);
            EXPECT_EQ(forB->vsScore, shown);
            EXPECT_FALSE(forB->vsDone);
        }
        now_ += row.partner == Partner::Left ? GameStore::kProgressExpiryMs + 1 : 500;
        if (row.reporter == Reporter::Final) {
            auto forA = store_->raceProgress(a, b, row.score, true);
            ASSERT_TRUE(forA);
            EXPECT_EQ(forA->vsScore, row.partner == Partner::Silent ? 0 : row.partnerScore);
            EXPECT_EQ(forA->vsDone, row.partner == Partner::Final || row.partner == Partner::Left);
            // A final score stays final.
            ASSERT_TRUE(store_->raceProgress(a, b, row.score + 5, false));
        }
        auto verdict =
            store_->raceResult({a, b, 1, 7, "name-" + a, "name-" + b, row.score, 20, 3, 4, row.claimedWin});
        EXPECT_EQ(verdict.isWin, row.isWin);
        EXPECT_EQ(verdict.partnerScore, row.verdictAgainst);
        // The reporter is done for its partner; its own reports are over.
        auto forB = store_->raceProgress(b, a, row.partnerScore, false);
        ASSERT_TRUE(forB);
        EXPECT_EQ(forB->vsScore, last);
        EXPECT_TRUE(forB->vsDone);
        EXPECT_FALSE(store_->raceProgress(a, b, row.score, true));
        // Paired again, the partner sees a's race score of this race, or none after a forfeit.
        now_ += GameStore::kQueueExpiryMs + 1;
        store_->racePoll(poll(a, 1, true));
        auto next = store_->racePoll(poll(b, 1, true));
        ASSERT_TRUE(next);
        EXPECT_EQ(next->score.has_value(), row.raceScoreKept);
        if (next->score) {
            EXPECT_EQ(*next->score, row.score);
        }
        // A new pairing of the two starts from no reports.
        auto fresh = store_->raceProgress(a, b, 0, false);
        ASSERT_TRUE(fresh);
        EXPECT_EQ(fresh->vsScore, 0);
        EXPECT_FALSE(fresh->vsDone);
    }
}

// A partner still racing when the verdict is decided stays where it was found, so its own verdict, decided
// later against the same two scores, agrees: exactly one of the two wins.
TEST_P(GameStoreTest, ALatePartnerStaysWhereTheVerdictFoundIt) {
    store_->racePoll(poll("a", 1, true));
    store_->racePoll(poll("b", 1, true));
    store_->raceProgress("b", "a", 8, false);
    store_->raceProgress("a", "b", 10, true);
    EXPECT_EQ(store_->raceResult({"a", "b", 1, 7, "name-a", "name-b", 10, 8, 3, 4, 1}).isWin, 1);
    auto forB = store_->raceProgress("b", "a", 12, true);
    ASSERT_TRUE(forB);
    EXPECT_EQ(forB->vsScore, 10);
    EXPECT_TRUE(forB->vsDone);
    const auto late = store_->raceResult({"b", "a", 1, 7, "name-b", "name-a", 12, 10, 4, 3, 1});
    EXPECT_EQ(late.isWin, 0) << "b counts at 8, where a's verdict found it";
    EXPECT_EQ(late.partnerScore, 10);
}

TEST_P(GameStoreTest, ProgressIsRefusedForPairingsTheServerDidNotMake) {
    EXPECT_FALSE(store_->raceProgress("a", "b", 3, false)) << "never paired";
    store_->racePoll(poll("a", 1, true));
    store_->racePoll(poll("b", 1, true));
    EXPECT_FALSE(store_->raceProgress("a", "c", 3, false)) << "paired with b, not c";
    EXPECT_TRUE(store_->raceProgress("a", "b", 3, false));
    EXPECT_TRUE(store_->raceProgress("b", "a", 3, false));
    now_ += GameStore::kPairingResultMs + 1;
    EXPECT_FALSE(store_->raceProgress("a", "b", 3, false)) << "a pairing is good for a while only";
}

TEST_P(GameStoreTest, ParallelPollsPairEachPlayerAtMostOnce) {
    constexpr int kPlayers = 24;
    constexpr int kRounds = 6;
    std::mutex mutex;
    std::map<std::string, std::set<std::string>> seen; // every partner each player was told of
    std::vector<std::thread> threads;
    threads.reserve(kPlayers);
    for (int t = 0; t < kPlayers; ++t) {
        threads.emplace_back([&, t] {
            std::string id = "p" + std::to_string(t);
            for (int round = 0; round < kRounds; ++round) {
                auto partner = store_->racePoll(poll(id, 1 + t % 2, round == 0));
                if (partner) {
                    std::lock_guard lock(mutex);
                    seen[id].insert(partner->id);
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // A player paired by a later poller hears of it on its next poll.
    for (int t = 0; t < kPlayers; ++t) {
        std::string id = "p" + std::to_string(t);
        if (auto partner = store_->racePoll(poll(id, 1 + t % 2))) {
            seen[id].insert(partner->id);
        }
    }
    ASSERT_FALSE(seen.empty());
    for (const auto& [id, partners] : seen) {
        ASSERT_EQ(partners.size(), 1u) << id << " was paired more than once";
        const std::string& partner = *partners.begin();
        EXPECT_NE(partner, id);
        ASSERT_EQ(seen.count(partner), 1u) << id << "'s partner " << partner << " never heard of the match";
        EXPECT_EQ(*seen[partner].begin(), id);
    }
}

TEST_P(GameStoreTest, DeviceRegistersOnceAndOnlyBeforeItPlays) {
    EXPECT_TRUE(store_->registerDevice("al", "hash-1"));
    EXPECT_FALSE(store_->registerDevice("al", "hash-2"));
    EXPECT_EQ(store_->tokenHash("al"), "hash-1");
    store_->scoreNews(duel("al", "", 3));
    EXPECT_EQ(store_->tokenHash("al"), "hash-1");
    // An id that has played may be public already: nobody can take it over.
    store_->scoreNews(duel("bo", "", 3));
    EXPECT_FALSE(store_->registerDevice("bo", "hash-3"));
    EXPECT_EQ(store_->tokenHash("bo"), "");
}

TEST_P(GameStoreTest, RankingsKeepTheBestAndTheLatestName) {
    store_->reportScore("al", "Al", 50);
    // The lower score comes later and must not replace the 50.
    store_->reportScore("al", "Al", 20);
    store_->reportScore("bo", "Bo", 70);
    store_->reportLevel("al", "Al", 9);
    // Renaming reaches the row already in the ranking, without a new score being reported.
    store_->rename("al", "Alice");
    auto rankings = store_->rankings();
    ASSERT_EQ(rankings.normal.size(), 2u);
    EXPECT_EQ(rankings.normal[0].name, "Bo");
    EXPECT_EQ(rankings.normal[1].name, "Alice");
    EXPECT_EQ(rankings.normal[1].value, 50);
    ASSERT_EQ(rankings.duel.size(), 1u);
    EXPECT_EQ(rankings.duel[0].value, 9);
}

// A hundred of each, the newest: the oldest of a hundred and one is left out.
TEST_P(GameStoreTest, TheMessagePageHoldsTheNewestHundredCandidatesAndReports) {
    std::vector<std::int64_t> records;
    for (int i = 0; i < 101; ++i) {
        records.push_back(store_->defence(duel("al", "bo", 4)));
        ASSERT_EQ(store_->revenge("bo", "al", records.back(), 1), GameStore::Revenge::Recorded);
    }
    const auto candidates = store_->openMessages("bo");
    ASSERT_EQ(candidates.size(), 100u);
    EXPECT_EQ(candidates.front().incrementId, records.back());
    EXPECT_EQ(candidates.back().incrementId, records[1]);
    EXPECT_EQ(store_->revengeReports("al").size(), 100u);
}

// One player more than a ranking holds, on every board: the weakest is the one left out.
TEST_P(GameStoreTest, EachRankingHoldsExactlyItsSizeOfTheBest) {
    const int players = GameStore::kRankingSize + 1;
    for (int i = 1; i <= players; ++i) {
        const std::string id = (i < 10 ? "p0" : "p") + std::to_string(i);
        store_->reportScore(id, id, i);
        store_->reportLevel(id, id, i);
        // One race won each, against the NPC the server handed out: equal wins rank by player.
        store_->npcPaired(id, "npc-01", 1);
        store_->raceResult({id, "npc-01", 1, 7, id, "Cloudlet", 10, 5, 3, 1, 1});
    }
    const auto rankings = store_->rankings();
    const std::size_t size = GameStore::kRankingSize;
    ASSERT_EQ(rankings.normal.size(), size);
    EXPECT_EQ(rankings.normal.front().value, players);
    EXPECT_EQ(rankings.normal.back().value, 2);
    ASSERT_EQ(rankings.duel.size(), size);
    EXPECT_EQ(rankings.duel.back().value, 2);
    ASSERT_EQ(rankings.race[0].size(), size);
    EXPECT_EQ(rankings.race[0].front().name, "p01");
    EXPECT_EQ(rankings.race[0].back().name, "p" + std::to_string(players - 1));
}

TEST_P(GameStoreTest, ReopenedStoreKeepsEverythingAndTextStaysText) {
    const std::string name = "x'); DROP TABLE news; --";
    server::DuelResult news = duel("al", "", 3);
    // The quote and the SQL text must survive both the insert and the two reopenings unchanged.
    news.name = name;
    store_->scoreNews(news);
    open(); // the schema is there already: nothing is created twice
    open();
    auto candidates = store_->duelCandidates("bo", 3, 10);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].name, name);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, GameStoreTest, ::testing::Values("sqlite"));
INSTANTIATE_TEST_SUITE_P(Postgres, GameStoreTest, ::testing::Values("postgresql"));

} // namespace

/*
 * Exercises SettingsStore through its public calls on real files in a private folder per test. The
 * usual path is set values, flush to hand a snapshot to the writer thread, drain to wait for the
 * write and learn its outcome, then open a second store on the same path to see what reached the
 * disk. The fixture owns the folder and catches log lines, so tests can check silence as well as
 * messages. Other tests put damaged or blocking files in place first, or fork children that hit a
 * size limit or get killed while writing. Leaving a store's scope also finishes its pending write,
 * which several tests use instead of drain.
 */
#include "engine/io/SettingsStore.h"

#include "engine/base/Log.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <random>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;

// ThreadSanitizer lets no forked child of a threaded process start threads, and the children below run
// a store with its writer thread; those tests run in the other builds.
#if defined(__SANITIZE_THREAD__)
constexpr bool kForkedChildrenMayStartThreads = false;
#else
constexpr bool kForkedChildrenMayStartThreads = true;
#endif

// Owns its strings, so a failure reported to the write listener can still be checked after the
// callback has returned.
struct AtomicFileFailure {
    std::string file;
    std::string reason;
};

// Binary mode keeps every byte, so the result can be compared with what was written. A file that
// cannot be opened reads as an empty string, the same as an empty file.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

class SettingsStoreTest : public testing::Test {
protected:
    void SetUp() override {
        // Process id plus test name keeps test processes running side by side out of each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("settings-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so a folder left by an earlier run may still hold files that
        // would change what the store finds.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "settings.txt").string();
        // The sink captures the fixture itself, so it must be replaced again in TearDown, before
        // log_ is destroyed.
        previousSink_ = engine::Log::setSink([this](std::string_view line) { log_.emplace_back(line); });
    }
    void TearDown() override {
        engine::Log::setSink(previousSink_);
        fs::remove_all(dir_);
    }
    // The stream is a temporary: it is flushed and closed at the end of the statement, so the
    // bytes are in the file before a store opens it.
    void writeFile(const std::string& bytes) {
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << bytes;
    }

    fs::path dir_;
    std::string file_;
    std::vector<std::string> log_;
    engine::Log::Sink previousSink_;
};

TEST_F(SettingsStoreTest, AwkwardKeysAndValuesSurviveAFlush) {
    // Keys and values that could be taken for the format itself: tabs, line breaks, backslashes,
    // an empty key, a key like the end line and a value like the header. The entry with a zero
    // byte passes its length, 3 + 1 + 4 = 8, because a plain literal would stop after "nul".
    const std::pair<std::string, std::string> entries[] = {
        {"userdata_biaonum", "120"},
        {"Ruvelank_digest_userdata_biaonum", "0a1b2c3d4e5f60718293a4b5c6d7e8f901234567"},
        {"key_name", "\xE5\x90\x8D\xE5\x89\x8D \xF0\x9F\x90\xA6"},
        {"tab\tkey", "line\nbreak\r\nand\\backslash\\n"},
        {"key_tijiao", "http://127.0.0.1:8080/quillnest/enemy.php?id=a&game=b&level=1"},
        {"empty", ""},
        {"", "empty key"},
        {"END 3", "SKYLARKEN-SETTINGS 1"},
        {std::string("nul\0byte", 8), std::string("\x01\x7F\xFF", 3)},
    };
    {
        SettingsStore store(file_);
        for (const auto& [key, value] : entries)
            store.setStringForKey(key, value);
        store.flush();
        // Flush only hands over the snapshot; without waiting here the second store could open the
        // file before it is written.
        ASSERT_TRUE(store.drain());
    }
    SettingsStore reloaded(file_);
    // Lookups alone would miss a stray extra entry, for example one value split in two at its line
    // break.
    EXPECT_EQ(reloaded.entries().size(), std::size(entries));
    for (const auto& [key, value] : entries)
        EXPECT_EQ(reloaded.get(key), value) << key;
    // A key that was not written gives nullopt, which keeps it apart from the key "empty", whose
    // stored value is an empty string.
    EXPECT_EQ(reloaded.get("never written"), std::nullopt);
    EXPECT_EQ(reloaded.getStringForKey("never written", "dflt"), "dflt");
    EXPECT_TRUE(log_.empty());
}

TEST_F(SettingsStoreTest, MissingFileIsAnEmptyStoreAndRemoveIsDurable) {
    SettingsStore store(file_);
    EXPECT_TRUE(store.entries().empty());
    store.setStringForKey("a", "1");
    store.setStringForKey("b", "2");
    store.flush();
    EXPECT_TRUE(store.remove("a"));
    // The second removal finds nothing, and the return value says so.
    EXPECT_FALSE(store.remove("a"));
    store.flush();
    ASSERT_TRUE(store.drain());
    SettingsStore reloaded(file_);
    EXPECT_EQ(reloaded.get("a"), std::nullopt);
    EXPECT_EQ(reloaded.get("b"), "2");
    EXPECT_FALSE(fs::exists(file_ + ".tmp"));
}

TEST_F(SettingsStoreTest, FileEditedWithCrLfLineEndsStillReads) {
    writeFile("SKYLARKEN-SETTINGS 1\r\nuserdata_biaonum\t999\r\nEND 1\r\n");
    // The carriage return belongs to the line end: the value is "999", not "999" followed by \r.
    EXPECT_EQ(SettingsStore(file_).get("userdata_biaonum"), "999");
}

// Copies into a sorted map, so comparisons do not depend on the order in which the store lists its
// entries.
std::map<std::string, std::string> asMap(const SettingsStore& store) {
    return {store.entries().begin(), store.entries().end()};
}

struct DamagedFile {
    const char* what;
    std::string bytes;
    std::map<std::string, std::string> entries; // what the store reads from it
};

TEST_F(SettingsStoreTest, DamagedFileKeepsEveryWellFormedEntryAndIsKeptAside) {
    const std::string body = "hero_lock_2\t1\nkey_hero_lv\t3\nuserdata_biaonum\t120\n";
    const std::map<std::string, std::string> all = {
        {"hero_lock_2", "1"}, {"key_hero_lv", "3"}, {"userdata_biaonum", "120"}};
    const std::string header = "SKYLARKEN-SETTINGS 1\n";
    const std::string good = header + body + "END 3\n";
    // Each case spoils one thing about the sound file. A bad line costs only itself, and a wrong
    // count costs nothing: "entry added" holds four entries above "END 3" and all four are read. A
    // cut value cannot be told from a short one, so cutting two characters into "120" yields "12".
    const DamagedFile cases[] = {
        {"empty", "", {}},
        {"garbage", "garbage \x01\x02\xFF", {}},
        {"line deleted",
         header + "hero_lock_2\t1\nuserdata_biaonum\t120\nEND 3\n",
         {{"hero_lock_2", "1"}, {"userdata_biaonum", "120"}}},
        {"line added",
         header + "hero_lock_2\t1\nsomething else\nkey_hero_lv\t3\nuserdata_biaonum\t120\nEND 3\n", all},
        {"entry added", header + body + "new\tkey\nEND 3\n",
         [&] {
             auto more = all;
             more["new"] = "key";
             return more;
         }()},
        {"no final newline", header + body + "END 3", all},
        {"byte-order mark", "\xEF\xBB\xBF" + good, all},
        {"header lost", body + "END 3\n", all},
        {"end line lost", header + body, all},
        {"cut inside an entry",
         good.substr(0, good.find("120") + 2),
         {{"hero_lock_2", "1"}, {"key_hero_lv", "3"}, {"userdata_biaonum", "12"}}},
        {"unknown escape",
         header + "hero_lock_2\t1\nkey_hero_lv\tbad\\q\nuserdata_biaonum\t120\nEND 3\n",
         {{"hero_lock_2", "1"}, {"userdata_biaonum", "120"}}},
        {"two tabs",
         header + "hero_lock_2\t1\nkey_hero_lv\t3\tx\nuserdata_biaonum\t120\nEND 3\n",
         {{"hero_lock_2", "1"}, {"userdata_biaonum", "120"}}},
        {"key twice: the first holds", header + body + "key_hero_lv\t99\nEND 3\n", all},
        {"count differs", header + body + "END 4\n", all},
        {"text after the end", good + "trailing\n", all},
        {"other version", "SKYLARKEN-SETTINGS 2\n" + body + "END 3\n", all},
    };
    for (const DamagedFile& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the ".bad" file of the case before; otherwise this case's file would be kept
        // under a numbered name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        writeFile(c.bytes);
        {
            // The constructor reads the file and keeps the damaged one aside. The inner scope then
            // ends this store, so its rewrite is on disk before the next one opens.
            SettingsStore store(file_);
            EXPECT_EQ(asMap(store), c.entries);
        }
        EXPECT_EQ(readAll(file_ + ".bad"), c.bytes);
        // Rewritten from what was read, so the next start finds a sound file and keeps nothing more aside.
        SettingsStore next(file_);
        EXPECT_EQ(asMap(next), c.entries);
        EXPECT_FALSE(fs::exists(file_ + ".bad.1"));
    }

    // A second bad file does not overwrite the first one kept aside.
    writeFile("more garbage");
    // The last case of the loop left its ".bad" in the folder, so this file has to take the next
    // free name, ".bad.1".
    SettingsStore again(file_);
    EXPECT_EQ(readAll(file_ + ".bad.1"), "more garbage");
    ASSERT_FALSE(log_.empty());
    EXPECT_NE(log_.back().find(".bad.1"), std::string::npos) << log_.back();
}

TEST_F(SettingsStoreTest, SoundFileIsNotKeptAside) {
    {
        // No drain is needed: the destructor at the end of the scope writes the snapshot before
        // the second store opens the file.
        SettingsStore store(file_);
        store.setStringForKey("key_hero_lv", "3");
        store.flush();
    }
    SettingsStore store(file_);
    EXPECT_EQ(store.get("key_hero_lv"), "3");
    EXPECT_FALSE(fs::exists(file_ + ".bad"));
    EXPECT_TRUE(log_.empty());
}

TEST_F(SettingsStoreTest, UnreadableFileIsKeptAside) {
    fs::create_directories(file_); // a folder where the file should be
    SettingsStore store(file_);
    EXPECT_TRUE(store.entries().empty());
    // The folder itself must have moved, contents and all, because the save below needs the path
    // free for a regular file.
    EXPECT_TRUE(fs::is_directory(file_ + ".bad"));
    store.setStringForKey("a", "1");
    store.flush();
    EXPECT_TRUE(store.drain());
    EXPECT_EQ(SettingsStore(file_).get("a"), "1");
}

TEST_F(SettingsStoreTest, LeftoverTemporaryFileIsRemovedAtStart) {
    std::ofstream(file_ + ".tmp") << "SKYLARKEN-SETTINGS 1\nhalf";
    SettingsStore store(file_);
    EXPECT_FALSE(fs::exists(file_ + ".tmp"));
}

// The block member is a plain function pointer, so the lambdas in the table can capture nothing
// and get the folder and file as arguments.
struct FailingSave {
    const char* what;
    void (*block)(const fs::path& dir, const std::string& file);
    std::string failedFile; // relative to the folder
};

TEST_F(SettingsStoreTest, FailedSaveNamesTheFileThatFailedAndLeavesTheOldFile) {
    // In the first two cases the temporary file cannot be opened, so its name is reported. In the
    // third the temporary path is free and only the final name is taken, by a folder that is not
    // empty, so the final name is reported.
    const FailingSave cases[] = {
        {"folder is a file",
         [](const fs::path& dir, const std::string&) {
             fs::remove_all(dir);
             std::ofstream(dir) << "x";
         },
         "settings.txt.tmp"},
        {"a folder where the temporary file goes",
         [](const fs::path&, const std::string& file) { fs::create_directories(file + ".tmp"); },
         "settings.txt.tmp"},
        {"a folder where the file goes",
         [](const fs::path&, const std::string& file) {
             fs::remove(file);
             fs::create_directories(file + "/inside");
         },
         "settings.txt"},
    };
    for (const FailingSave& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        SettingsStore store(file_);
        std::vector<AtomicFileFailure> told;
        std::mutex toldMutex;
        store.setWriteListener([&](const engine::AtomicFile::Result& result) {
            std::lock_guard<std::mutex> lock(toldMutex);
            // Successful writes are left out, so the save made before the blockage does not count
            // towards the single failure expected below.
            if (!result.ok) told.push_back({result.failedFile, result.reason});
        });
        store.setStringForKey("a", "1");
        store.flush();
        // This save has to be finished before the path is blocked, or it could fail too and be
        // counted.
        ASSERT_TRUE(store.drain());
        c.block(dir_, file_);
        log_.clear();
        store.setStringForKey("a", "2");
        store.flush();
        EXPECT_FALSE(store.drain());
        const std::string failed = (dir_ / c.failedFile).string();
        // Drain has returned and no further flush was made, so the list is read without the lock.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].file, failed);
        ASSERT_EQ(log_.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; the reason after the colon depends on the system.
        EXPECT_EQ(log_[0].rfind("settings: cannot write " + failed + ": ", 0), 0u) << log_[0];
        EXPECT_EQ(store.get("a"), "2"); // the running game keeps its values
        // The list and the mutex are declared after the store and so are destroyed before it. The
        // listener refers to both and must be detached while they still exist.
        store.setWriteListener(nullptr);
        // In the first case dir_ is a plain file by now; remove_all deletes that as well as a
        // folder.
        fs::remove_all(dir_);
    }
}

// A file-size limit as a full disk shows it: the write fails, the program lives on, the old file stays.
TEST_F(SettingsStoreTest, FileSizeLimitFailsTheWriteInsteadOfKillingTheProgram) {
    if (!kForkedChildrenMayStartThreads) GTEST_SKIP() << "a forked child cannot start threads under TSan";
    {
        // The scope ends this store before the fork. Fork copies only the calling thread, so a
        // store still alive would have no writer thread in the child.
        SettingsStore store(file_);
        store.setStringForKey("a", "old");
        store.flush();
    }
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The limit is 64 bytes and the value alone is 4096, so the write cannot fit. By default,
        // going past the limit raises SIGXFSZ, which ends the process. Set in the child only, the
        // limit does not touch the parent.
        rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        SettingsStore store(file_);
        store.setStringForKey("a", std::string(4096, 'n'));
        // The exit status turns the result round: 0 means the write failed as expected, 1 that it
        // went through. _exit skips destructors and exit handlers, so the child does not run the
        // test program's cleanup a second time.
        store.flush();
        ::_exit(store.drain() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail";
    EXPECT_EQ(SettingsStore(file_).get("a"), "old");
    EXPECT_FALSE(fs::exists(file_ + ".tmp"));
}

// The writer is held up on a temporary file that is a small pipe nobody empties yet: every flush meanwhile
// returns at once, reads see the latest value, and the snapshots collapse into one write.
TEST_F(SettingsStoreTest, FlushNeverWaitsForTheDiskAndPiledUpSnapshotsCollapse) {
    SettingsStore store(file_);
    std::atomic<int> writes{0};
    store.setWriteListener([&](const engine::AtomicFile::Result&) { ++writes; });
    const std::string temporary = file_ + ".tmp";
    // The pipe must be made after the store is constructed, because a starting store removes a
    // leftover temporary file.
    ASSERT_EQ(::mkfifo(temporary.c_str(), 0600), 0);
    // Without O_NONBLOCK this open would wait for a writer, and none exists before the first
    // flush.
    int pipe = ::open(temporary.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(pipe, 0);
    ASSERT_GT(::fcntl(pipe, F_SETPIPE_SZ, 4096), 0);
    store.setStringForKey("big", std::string(std::size_t{64} * 1024, 'b')); // more than the pipe holds
    store.setStringForKey("coins", "0");
    store.flush();
    pollfd ready{pipe, POLLIN, 0};
    // Data in the pipe proves that the writer has already taken the snapshot with coins at 0, so
    // the later flushes cannot become part of it.
    ASSERT_EQ(::poll(&ready, 1, 10000), 1) << "the writer never started";
    for (int coin = 1; coin <= 500; ++coin) {
        store.setStringForKey("coins", std::to_string(coin));
        store.flush();
        ASSERT_EQ(store.get("coins"), std::to_string(coin));
    }
    // The first write is still stuck after 500 more flushes, so none of them waited for it.
    EXPECT_EQ(writes, 0);
    // Emptying the pipe lets the first write go on (and fail: a pipe cannot be synced).
    ::fcntl(pipe, F_SETFL, 0);
    std::string first;
    char buffer[4096];
    // The pipe is back in blocking mode, so read waits for more data instead of failing when the
    // pipe is briefly empty. It returns 0 once the writer has closed its end.
    for (ssize_t n; (n = ::read(pipe, buffer, sizeof buffer)) > 0;)
        first.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe);
    // The snapshot was fixed at its flush: the 500 later values did not leak into it.
    EXPECT_NE(first.find("coins\t0\n"), std::string::npos);
    // True although the first write failed, because the newer snapshot has since been written.
    EXPECT_TRUE(store.drain());
    // The listener counts failed writes too: one for the pipe, plus one for the 500 flushes that
    // piled up behind it.
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(SettingsStore(file_).get("coins"), "500");
}

TEST_F(SettingsStoreTest, DestroyingTheStoreWritesTheLastSnapshot) {
    {
        // There is no drain, so the destructor must write what is still waiting. Snapshots in
        // between may be skipped; only the last, 50, has to reach the file.
        SettingsStore store(file_);
        for (int coin = 1; coin <= 50; ++coin) {
            store.setStringForKey("coins", std::to_string(coin));
            store.flush();
        }
    }
    EXPECT_EQ(SettingsStore(file_).get("coins"), "50");
}

// A child process writes and flushes in a loop and is killed at random moments; after each kill the file
// must hold one whole generation: every key with the value of the same flush. The flushes go through the
// writer thread, which is killed wherever it happens to be.
std::string valueOf(int key, long generation) {
    // Depends on nothing but key and generation, so the parent can rebuild the expected value
    // without hearing from the child. The filler grows with the key, from 100 characters for key 0
    // to 513 for key 59, and the tab, line break and backslash make escaping part of each value.
    return "gen " + std::to_string(generation) + " key " + std::to_string(key) + " \xE6\x97\xA5\t\n\\" +
           std::string(static_cast<std::size_t>(100 + key * 7), static_cast<char>('a' + key % 26));
}

constexpr int kKeys = 60;

[[noreturn]] void writeForever(const std::string& file) {
    SettingsStore store(file);
    // Carries on from the generation in the file, so numbers keep rising from one child to the
    // next and the parent can demand that they do not fall.
    long generation = std::stol(store.getStringForKey("generation", "0"));
    for (;;) {
        ++generation;
        // All keys and the generation number are set before the single flush, so one snapshot
        // holds one generation. A flush inside this loop would put mixed generations in the file
        // legitimately.
        for (int key = 0; key < kKeys; ++key)
            store.setStringForKey("key" + std::to_string(key), valueOf(key, generation));
        store.setStringForKey("generation", std::to_string(generation));
        store.flush();
    }
}

TEST_F(SettingsStoreTest, KillingTheWriterLeavesTheOldOrTheNewFile) {
    if (!kForkedChildrenMayStartThreads) GTEST_SKIP() << "a forked child cannot start threads under TSan";
    {
        SettingsStore store(file_);
        for (int key = 0; key < kKeys; ++key)
            store.setStringForKey("key" + std::to_string(key), valueOf(key, 0));
        store.setStringForKey("generation", "0");
        store.flush();
        // Generation 0 must be complete on disk first, so that even a child killed before its
        // first write leaves a whole file to check.
        ASSERT_TRUE(store.drain());
    }
    // A fixed seed repeats the sequence of delays; where a kill lands in the child's work still
    // varies from run to run.
    std::mt19937 random(20240607);
    std::uniform_int_distribution<int> delayUs(200, 15000);
    long last = 0;
    for (int round = 0; round < 25; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // Does not return, so the child cannot fall through into the parent's checks.
        if (child == 0) writeForever(file_);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        // Opened only after waitpid, when the child can no longer write. It ends with the loop
        // body, so no store of the parent is alive at the next fork.
        SettingsStore store(file_);
        // The constructor moves a damaged file to ".bad", so this check has to follow it.
        ASSERT_FALSE(fs::exists(file_ + ".bad")) << "torn file after round " << round;
        // If the generation entry were lost, the default of -1 would fail the next check, as last
        // starts at 0.
        long generation = std::stol(store.getStringForKey("generation", "-1"));
        // Equal is allowed: a child killed before it finished a write leaves the generation it
        // started from.
        ASSERT_GE(generation, last);
        for (int key = 0; key < kKeys; ++key) {
            ASSERT_EQ(store.get("key" + std::to_string(key)), valueOf(key, generation)) << "round " << round;
        }
        last = generation;
    }
    EXPECT_GT(last, 0) << "the writer never completed a flush: the kills proved nothing";
}

} // namespace

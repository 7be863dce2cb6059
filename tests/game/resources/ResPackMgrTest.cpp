/*
 * Runs the resource pack through real files: tests build RES_INFO and RES_DATA, read names through
 * FileUtils with the pack's hook installed, and compare bytes, log lines and the manager's
 * reported problem. The fixture points the shared FileUtils at a temporary package folder and a
 * writable folder, where the pack's blob is copied before being served. A purge of the shared
 * manager stands for a program restart: the next use reads the index again and checks the copy.
 * Tests therefore change files first and purge afterwards when they want a start-up check, or skip
 * the purge to test a running manager.
 */
#include "game/resources/ResPackMgr.h"

#include "engine/base/Log.h"
#include "engine/data/Base64.h"
#include "engine/data/PlistWriter.h"
#include "engine/data/Value.h"
#include "engine/io/FileUtils.h"
#include "game/resources/ResPackKey.h"
#include "game/resources/ResPackReadHook.h"
#include "tests/support/FakeAssetStreams.h"
#include "tools/respack/ResPackBuilder.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::FileUtils;
using game::ResPackMgr;

// The stream is a temporary, so it is flushed and closed when the statement ends and a read right
// after this call sees all the bytes. An existing file is truncated first, so calling it again
// replaces the content.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Bytes step by 7 modulo 256: 3, 10, 17, up to 255 at index 36, then 6. As 7 is odd, the sequence
// repeats only after 256 bytes, so a slice read from a slightly wrong offset does not compare
// equal.
std::string pattern(std::size_t n) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

// A package folder (the assets root, where RES_INFO and RES_DATA ship) and a writable folder, wired
// into the process-wide FileUtils with the pack's hook installed.
class ResPackMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Unique per process: several builds of the suites may run at once on one machine.
        root_ = fs::temp_directory_path() /
                ("respack-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "-" + std::to_string(::getpid()));
        // A run that ended before TearDown may have left a folder under the same test name and
        // process id; an old copy or record in it would change what the manager does at its start.
        fs::remove_all(root_);
        package_ = root_ / "package";
        writable_ = root_ / "writable";
        fs::create_directories(package_);
        fs::create_directories(writable_);
        FileUtils& files = FileUtils::getInstance();
        files.setAssetsRoot(package_.string());
        files.setSearchPaths({""});
        files.setWritablePath(writable_.string());
        game::ResPackReadHook::install();
        // The sink captures this fixture, so it has to be taken out again before the fixture is
        // destroyed. The sink it replaces is kept for that.
        previousSink_ = engine::Log::setSink([this](std::string_view line) { log_.emplace_back(line); });
    }
    void TearDown() override {
        engine::Log::setSink(previousSink_);
        FileUtils::getInstance().setReadHook(nullptr);
        FileUtils::getInstance().setAssetProvider(nullptr);
        // The manager outlives a single test. Without the purge the next test would be served from
        // this test's index and copy instead of its own.
        ResPackMgr::purgeSharedMgr();
        fs::remove_all(root_);
    }

    // An index written by hand, so that entries the builder would never write can be tried.
    void writeIndex(const std::vector<std::pair<std::string, std::string>>& entries) {
        // Goes through the same layers as a shipped index, a dictionary written as a plist and
        // then encoded as Base64, but takes each value as raw text. The value reads offset+length
        // with an optional third part, the checksum.
        engine::RefPtr<engine::Value> index = engine::Value::makeDictionary();
        for (const auto& [name, value] : entries)
            index->set(name, engine::Value::makeString(value));
        writeFile(package_ / "RES_INFO", engine::Base64::encode(engine::PlistWriter::write(*index)));
    }
    // Returns nothing because a fatal gtest assertion can only be used in a void function. It
    // replaces the files in the package folder alone; a copy already in the writable folder stays
    // until the manager starts again and compares.
    void writePack(const respack::ResPackBuilder::Entries& entries) {
        std::string error;
        auto pack = respack::ResPackBuilder::build(entries, &error);
        ASSERT_TRUE(pack) << error;
        writeFile(package_ / "RES_INFO", pack->info);
        writeFile(package_ / "RES_DATA", pack->data);
    }
    // The whole line has to match, prefix included, so a change in a message's wording fails the
    // tests that look for it.
    bool logged(const std::string& line) const {
        for (const std::string& l : log_) {
            if (l == line) return true;
        }
        return false;
    }

    fs::path root_, package_, writable_;
    std::vector<std::string> log_;
    engine::Log::Sink previousSink_;
};

TEST_F(ResPackMgrTest, EntryIsTheBytesAtItsOffset) {
    std::string blob = pattern(200);
    writeFile(package_ / "RES_DATA", blob);
    writeIndex({{"a.bin", "100+20"}});
    std::optional<std::string> bytes = FileUtils::getInstance().getFileData("a.bin");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 20u);
    EXPECT_EQ(*bytes, blob.substr(100, 20));
}

// An entry's head is its first bytes, read alone: a damaged entry's head still reads, as only its whole
// read checks the bytes.
TEST_F(ResPackMgrTest, AnEntrysHeadIsItsFirstBytes) {
    std::string blob = pattern(200);
    writeFile(package_ / "RES_DATA", blob);
    writeIndex({{"a.bin", "100+20"}, {"b.bin", "10+5+1"}});
    EXPECT_EQ(FileUtils::getInstance().getFileHead("a.bin", 8), blob.substr(100, 8));
    // Asking for 50 bytes of a 20-byte entry gives those 20: the head stops at the entry's end and
    // does not run on into the bytes that follow it in the blob.
    EXPECT_EQ(FileUtils::getInstance().getFileHead("a.bin", 50), blob.substr(100, 20));
    // The third part of "10+5+1" is a checksum of 1 that is not compared here, since three of the
    // five bytes are not enough to compute it.
    EXPECT_EQ(ResPackMgr::sharedMgr()->getFileHeadByFileName("b.bin", 3), blob.substr(10, 3));
    EXPECT_EQ(ResPackMgr::sharedMgr()->getFileHeadByFileName("c.bin", 3), std::nullopt);
}

// On a phone the pack ships inside the app package, which is no folder: it is read through the asset
// provider, copied out once, and served from the copy.
TEST_F(ResPackMgrTest, APackInsideAnAppPackageIsCopiedOutAndServedFromTheCopy) {
    auto pack = respack::ResPackBuilder::build(
        {{"b.bin", pattern(70000)}, {"Data/wallinfo.plist", "<plist/>"}}, nullptr);
    ASSERT_TRUE(pack);
    auto package = std::make_shared<testsupport::FakeAssetStreams>();
    package->chunk = 4093;
    package->assets = {{"RES_INFO", pack->info}, {"RES_DATA", pack->data}};
    FileUtils& files = FileUtils::getInstance();
    // The root names no real folder, so the index and the blob can come from the asset provider
    // alone.
    files.setAssetsRoot("/nonexistent-app-package/");
    files.setAssetProvider(package);

    EXPECT_EQ(files.getFileData("b.bin"), std::optional<std::string>(pattern(70000)));
    EXPECT_TRUE(ResPackMgr::sharedMgr()->problem().empty()) << ResPackMgr::sharedMgr()->problem();
    std::ifstream copy(writable_ / "RES_DATA", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), pack->data);
    // The modification time serves as the witness: a second copying out would write the file anew
    // and move it.
    const auto written = fs::last_write_time(writable_ / "RES_DATA");

    // The next start finds its copy sound (sampled against the package) and does not copy again.
    ResPackMgr::purgeSharedMgr();
    EXPECT_EQ(files.getFileData("Data/wallinfo.plist"), std::optional<std::string>("<plist/>"));
    EXPECT_EQ(fs::last_write_time(writable_ / "RES_DATA"), written);

    // A package whose blob cannot be read whole leaves the pack unused, and says so.
    ResPackMgr::purgeSharedMgr();
    // With the copy gone, the next start has to go back to the package, where the provider now
    // breaks off before the 70000 bytes of b.bin are through.
    fs::remove(writable_ / "RES_DATA");
    package->readsBeforeFailure = 3;
    EXPECT_FALSE(files.getFileData("b.bin"));
    EXPECT_EQ(ResPackMgr::sharedMgr()->problem(), "RES_DATA cannot be read whole");
}

TEST_F(ResPackMgrTest, NameOutsideTheIndexReadsAsWithoutPack) {
    writePack({{"in.txt", "packed"}});
    writeFile(package_ / "loose.txt", "loose");
    EXPECT_EQ(FileUtils::getInstance().getFileData("loose.txt"), std::optional<std::string>("loose"));
    EXPECT_FALSE(FileUtils::getInstance().getFileData("nowhere.txt"));
    // The leading number tells which read failed: getFileData logs 1, getFileDataFromPackage logs
    // 2.
    EXPECT_TRUE(logged("1 Get data from file(nowhere.txt) failed!"));
    // The pack wins over a loose file of the same name.
    writeFile(package_ / "in.txt", "loose copy");
    EXPECT_EQ(FileUtils::getInstance().getFileData("in.txt"), std::optional<std::string>("packed"));
    EXPECT_TRUE(FileUtils::getInstance().isFileExist("in.txt"));
}

TEST_F(ResPackMgrTest, PlistFromThePackEqualsTheLooseFile) {
    const std::string plist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>flag</key><true/><key>off</key><false/>
  <key>n</key><integer>42</integer><key>r</key><real>0.5</real>
  <key>rows</key><array><dict><key>name</key><string>墙</string></dict></array>
</dict></plist>)";
    // Lies under a path the index does not hold, so this name is read from disk while
    // Data/table.plist comes from the pack, and both pass through the same parser.
    writeFile(package_ / "loose" / "table.plist", plist);
    writePack({{"Data/table.plist", plist}});
    FileUtils& files = FileUtils::getInstance();
    engine::RefPtr<engine::Value> packed = files.createDictionaryWithContentsOfFile("Data/table.plist");
    engine::RefPtr<engine::Value> loose = files.createDictionaryWithContentsOfFile("loose/table.plist");
    ASSERT_EQ(packed->size(), 5u);
    // Compares the trees whole, so the real number, the nested array and the non-ASCII string are
    // covered too. The text checks below fix how booleans read: true as "1", false as "0".
    EXPECT_TRUE(packed->equals(*loose));
    EXPECT_EQ(packed->textForKey("flag"), "1");
    EXPECT_EQ(packed->textForKey("off"), "0");
    EXPECT_EQ(packed->textForKey("n"), "42");
}

TEST_F(ResPackMgrTest, ScrambledLooseFilesAreRestoredOnlyOutsideThePackage) {
    // The pack's one entry has nothing to do with the .qvz names below; they are all looked up
    // outside the index.
    writePack({{"x", "y"}});
    const std::string clear = "secret level data";
    const std::string scrambled = respack::ResPackBuilder::scramble(clear, game::kResPackScrambleKey);
    writeFile(writable_ / "extra.qvz", scrambled);
    writeFile(package_ / "inside.qvz", scrambled);
    FileUtils& files = FileUtils::getInstance();
    std::string absolute = (writable_ / "extra.qvz").string();
    // The three reads set the rule: getFileDataFromPackage restores a file in the writable folder
    // but hands back one inside the package as it is stored, while getFileData restores the
    // package's file as well.
    EXPECT_EQ(files.getFileDataFromPackage(absolute), std::optional<std::string>(clear));
    EXPECT_EQ(files.getFileDataFromPackage("inside.qvz"), std::optional<std::string>(scrambled));
    EXPECT_EQ(files.getFileData("inside.qvz"), std::optional<std::string>(clear));
    EXPECT_FALSE(files.getFileDataFromPackage("missing.qvz"));
    EXPECT_TRUE(logged("2 Get data from file(missing.qvz) failed!"));
}

TEST_F(ResPackMgrTest, SoundCopyIsKeptAndEveryOtherOneIsCopiedAgain) {
    writePack({{"a", pattern(std::size_t{64} * 1024)}, {"b", pattern(100)}});
    // The first read starts the manager, which makes both the copy and the record that later
    // starts check it against.
    FileUtils::getInstance().getFileData("a");
    const fs::path copy = writable_ / "RES_DATA";
    const fs::path record = writable_ / "RES_DATA.record";
    ASSERT_TRUE(fs::exists(record));
    struct stat first {};
    ASSERT_EQ(::stat(copy.c_str(), &first), 0);

    // Unchanged: neither read whole nor copied.
    ResPackMgr::purgeSharedMgr();
    EXPECT_EQ(FileUtils::getInstance().getFileData("b"), std::optional<std::string>(pattern(100)));
    struct stat second {};
    ASSERT_EQ(::stat(copy.c_str(), &second), 0);
    // The same inode means the file was not replaced by a new one, and the same time that it was
    // not written in place.
    EXPECT_EQ(first.st_ino, second.st_ino);
    EXPECT_EQ(first.st_mtim.tv_nsec, second.st_mtim.tv_nsec);

    struct Case {
        const char* what;
        void (*damage)(const fs::path& package, const fs::path& writable);
    };
    const Case cases[] = {
        {"a new pack of the same length",
         [](const fs::path& package, const fs::path&) {
             // Swapping the entries keeps the blob at 65536 + 100 = 65636 bytes, but b now lies at
             // 0 and a at 100. Length alone cannot tell the old copy from the new pack, and
             // serving it with the new index would give wrong bytes.
             auto pack = respack::ResPackBuilder::build(
                 {{"b", pattern(100)}, {"a", pattern(std::size_t{64} * 1024)}}, nullptr);
             writeFile(package / "RES_INFO", pack->info);
             writeFile(package / "RES_DATA", pack->data);
         }},
        {"the copy damaged, its time kept",
         [](const fs::path&, const fs::path& writable) {
             const fs::path blob = writable / "RES_DATA";
             struct stat before {};
             ::stat(blob.c_str(), &before);
             // Opening for both reading and writing keeps the existing content; an output-only
             // stream would truncate the file. The pattern starts with byte 3, so '#' is a real
             // change.
             std::fstream file(blob, std::ios::binary | std::ios::in | std::ios::out);
             file.seekp(0);
             file.put('#');
             // The close has to come before the times are put back: the buffered byte is written
             // here and would otherwise set a new modification time. utimensat takes the access
             // time first, then the modification time.
             file.close();
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ::utimensat(AT_FDCWD, blob.c_str(), times, 0);
         }},
        {"the copy written to",
         [](const fs::path&, const fs::path& writable) {
             std::fstream file(writable / "RES_DATA", std::ios::binary | std::ios::in | std::ios::out);
             // Byte 30000 lies inside a and holds 83 in the pattern, so '#', which is 35, changes
             // it. The length stays the same and, unlike in the case above, the time is left to
             // move.
             file.seekp(30000);
             file.put('#');
         }},
        {"the copy cut short",
         [](const fs::path&, const fs::path& writable) { fs::resize_file(writable / "RES_DATA", 10); }},
        {"the record lost",
         [](const fs::path&, const fs::path& writable) { fs::remove(writable / "RES_DATA.record"); }},
        {"the copy lost",
         [](const fs::path&, const fs::path& writable) { fs::remove(writable / "RES_DATA"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same pack and a copy known to match it, because the case
        // before may have changed either. The damage is done after a read has made the copy, and
        // the purge then makes the manager judge it anew.
        writePack({{"a", pattern(std::size_t{64} * 1024)}, {"b", pattern(100)}});
        ResPackMgr::purgeSharedMgr();
        FileUtils::getInstance().getFileData("a");
        c.damage(package_, writable_);
        ResPackMgr::purgeSharedMgr();
        EXPECT_EQ(FileUtils::getInstance().getFileData("b"), std::optional<std::string>(pattern(100)));
        EXPECT_EQ(FileUtils::getInstance().getFileData("a"),
                  std::optional<std::string>(pattern(std::size_t{64} * 1024)));
        // Making the copy again is ordinary work, not a problem with the pack, so nothing is
        // reported.
        EXPECT_EQ(ResPackMgr::sharedMgr()->problem(), "");
    }
    EXPECT_FALSE(fs::exists(writable_ / "RES_DATA.tmp"));
}

// Every bad entry is dropped at start, said once for all: the read falls back to the loose file.
TEST_F(ResPackMgrTest, BadEntriesFallBackToTheLooseFile) {
    struct Case {
        const char* value;
    };
    // The rows cover missing or extra parts, signs, spaces, non-digits, numbers too large and
    // ranges past the end. With a blob of 200 bytes, "190+20" ends at 210 and "0+201" at 201. The
    // checksum 4294967296 is 2 to the 32nd, one more than 32 bits hold.
    const Case cases[] = {{"abc"},
                          {"10"},
                          {"1+2+x"},
                          {"1+2+"},
                          {"1+2+4294967296"},
                          {"1+2+3+4"},
                          {"-1+5"},
                          {"5+-1"},
                          {"190+20"},
                          {"0+201"},
                          {"+5"},
                          {"5+"},
                          {" 5+5"},
                          {"5+5 "},
                          {"2147483648+1"},
                          {"99999999999999999999+1"},
                          {""}};
    writeFile(package_ / "RES_DATA", pattern(200));
    // One sound entry among the 17 bad ones shows that bad neighbours do not cost it its place in
    // the pack.
    std::vector<std::pair<std::string, std::string>> index = {{"good", "0+10"}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string name = "bad" + std::to_string(i);
        index.emplace_back(name, cases[i].value);
        writeFile(package_ / name, "loose " + name);
    }
    writeIndex(index);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string name = "bad" + std::to_string(i);
        EXPECT_EQ(FileUtils::getInstance().getFileData(name), std::optional<std::string>("loose " + name))
            << "entry \"" << cases[i].value << "\"";
        EXPECT_FALSE(ResPackMgr::sharedMgr()->hasEntry(name)) << cases[i].value;
    }
    EXPECT_EQ(FileUtils::getInstance().getFileData("good"), std::optional<std::string>(pattern(10)));
    // Comparing the whole log proves that the 17 fallback reads added no lines of their own; both
    // lines come from the start.
    EXPECT_EQ(log_,
              (std::vector<std::string>{"res : the resource pack cannot be used whole: 17 of 18 entries of "
                                        "RES_INFO lie outside the 200 bytes of RES_DATA; the loose assets "
                                        "stand in for it",
                                        "res : 1 assets in the pack"}));
    // An asset counts as lost only when no loose file has it either, and here each bad name has
    // one.
    EXPECT_TRUE(ResPackMgr::sharedMgr()->lostAssets().empty());
}

// One byte of the file changed in place, its modification time put back: what bit rot looks like.
void rot(const fs::path& path, std::uint64_t offset) {
    // Taken before the file is opened for writing, since the write moves it.
    const fs::file_time_type time = fs::last_write_time(path);
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekg(static_cast<std::streamoff>(offset));
    // Flipping one bit changes any byte, whatever it held. Byte 20000 of the pattern is 227, which
    // becomes 243.
    const char byte = static_cast<char>(file.get() ^ 0x10);
    // Reading moved the position on by one, so it is set back to hit the same byte. A file stream
    // also needs a seek between a read and a write.
    file.seekp(static_cast<std::streamoff>(offset));
    file.put(byte);
    file.close();
    fs::last_write_time(path, time);
}

// An entry between the blocks the start-up check samples: only its own checksum can tell it rotted.
TEST_F(ResPackMgrTest, TheFirstReadOfAnEntryFindsARottedCopyAndMendsIt) {
    writePack({{"a", pattern(30000)}, {"big", pattern(1 << 20)}});
    // Reads big so that the copy is made while everything is sound; the damage at 20000 then falls
    // within a, which fills bytes 0 to 29999.
    ASSERT_EQ(FileUtils::getInstance().getFileData("big"), std::optional<std::string>(pattern(1 << 20)));
    rot(writable_ / "RES_DATA", 20000);
    ResPackMgr::purgeSharedMgr(); // the next start finds the copy's record, length and samples as they were
    log_.clear();
    EXPECT_EQ(FileUtils::getInstance().getFileData("a"), std::optional<std::string>(pattern(30000)));
    // The second read gives the same bytes and adds no line to the log: the mending is done once.
    EXPECT_EQ(FileUtils::getInstance().getFileData("a"), std::optional<std::string>(pattern(30000)));
    EXPECT_EQ(log_,
              (std::vector<std::string>{"res : 2 assets in the pack",
                                        "res : a differed from its checksum in the copy of RES_DATA; the "
                                        "copy was made again from the packaged blob"}));
    std::ifstream copy(writable_ / "RES_DATA", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), pattern(30000) + pattern(1 << 20));
}

// When the packaged blob is damaged too, the entry is the loose file's, and the copy is not made again and
// again.
TEST_F(ResPackMgrTest, AnEntryDamagedInThePackagedBlobTooIsLeftToTheLooseFile) {
    writePack({{"a", pattern(300)}, {"b", pattern(300)}});
    // Done before the first read, so the copy is made from the damaged blob and agrees with it.
    // Only the entry's checksum can show the fault, and copying again would bring the same bad
    // byte back.
    rot(package_ / "RES_DATA", 10);
    writeFile(package_ / "a", "loose a");
    for (int read = 0; read < 3; ++read)
        EXPECT_EQ(FileUtils::getInstance().getFileData("a"), std::optional<std::string>("loose a"));
    // There is no loose b, so these bytes must come from the pack: one bad entry does not take the
    // others out of use.
    EXPECT_EQ(FileUtils::getInstance().getFileData("b"), std::optional<std::string>(pattern(300)));
    EXPECT_EQ(std::count(log_.begin(), log_.end(),
                         "res : a differs from its checksum in the copy of RES_DATA and the copy cannot be "
                         "mended (the packaged blob differs too); the loose file stands in"),
              1)
        << ::testing::PrintToString(log_);
}

TEST_F(ResPackMgrTest, EmptyEntryIsAnEmptyFile) {
    writeFile(package_ / "RES_DATA", pattern(10));
    // An offset equal to the blob's size is allowed when the length is 0. The result has to be an
    // empty string and not nullopt, which would mean that the file is missing.
    writeIndex({{"empty", "10+0"}});
    EXPECT_EQ(FileUtils::getInstance().getFileData("empty"), std::optional<std::string>(""));
}

struct UnusablePack {
    const char* what;
    std::optional<std::string> index; // nullopt: no RES_INFO
    std::optional<std::string> data;  // nullopt: no RES_DATA
    // The exact text of problem(), which the log line also carries in its middle.
    const char* problem;
    // In the order lostAssets() gives them, as the log names the first. When the index cannot be
    // read, the names in it are unknown, so RES_INFO itself is listed.
    std::vector<std::string> lostWithoutLooseFiles;
    bool aStaysInThePack = false;
};

// A pack that cannot serve what it should is said once; its assets come from the loose files, and the
// ones found nowhere are named.
TEST_F(ResPackMgrTest, UnusablePackIsSaidOnceAndTheLooseFilesStandIn) {
    auto pack =
        respack::ResPackBuilder::build({{"a", pattern(30)}, {"Data/wallinfo.plist", pattern(30)}}, nullptr);
    ASSERT_TRUE(pack);
    // In the blob a takes bytes 0 to 29 and the plist 30 to 59. Cut to 45 bytes, it still holds a
    // whole, so one entry of two is refused and the other goes on being served. The index cut
    // short keeps a multiple of four characters, so that it fails as a plist and not as Base64.
    const UnusablePack cases[] = {
        {"index garbage",
         std::string("not base64 at all!"),
         pack->data,
         "RES_INFO is not Base64",
         {"RES_INFO"}},
        {"index not a dictionary",
         engine::Base64::encode("<plist><array/></plist>"),
         pack->data,
         "RES_INFO holds no entries",
         {"RES_INFO"}},
        {"index cut short",
         pack->info.substr(0, pack->info.size() / 8 * 4), // still Base64
         pack->data,
         "RES_INFO holds no entries",
         {"RES_INFO"}},
        {"index empty", std::string(), pack->data, "RES_INFO holds no entries", {"RES_INFO"}},
        {"index missing", std::nullopt, pack->data, "RES_INFO is missing", {"RES_INFO"}},
        {"blob missing", pack->info, std::nullopt, "RES_DATA is missing", {"Data/wallinfo.plist", "a"}},
        {"blob empty", pack->info, std::string(), "RES_DATA is empty", {"Data/wallinfo.plist", "a"}},
        {"blob cut short",
         pack->info,
         pack->data.substr(0, 45),
         "1 of 2 entries of RES_INFO lie outside the 45 bytes of RES_DATA",
         {"Data/wallinfo.plist"},
         true},
    };
    for (const bool looseFiles : {true, false}) {
        for (const UnusablePack& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (looseFiles ? ", loose files" : ", nothing loose"));
            ResPackMgr::purgeSharedMgr();
            fs::remove_all(package_);
            // The writable folder goes as well, or a copy made in an earlier case would still be
            // there for the next one.
            fs::remove_all(writable_);
            if (c.index) writeFile(package_ / "RES_INFO", *c.index);
            if (c.data) writeFile(package_ / "RES_DATA", *c.data);
            if (looseFiles) {
                writeFile(package_ / "a", "loose a");
                writeFile(package_ / "Data" / "wallinfo.plist", "loose table");
            }
            log_.clear();
            // The first use after the purge reads the pack and logs its state, so the log is
            // cleared just before it.
            ResPackMgr* mgr = ResPackMgr::sharedMgr();
            EXPECT_EQ(mgr->problem(), c.problem);
            EXPECT_TRUE(logged(
                std::string("res : the resource pack cannot be used whole: ") + c.problem + "; " +
                (looseFiles ? "the loose assets stand in for it"
                            : std::to_string(c.lostWithoutLooseFiles.size()) + " assets are found nowhere, " +
                                  c.lostWithoutLooseFiles[0] + " the first")));
            EXPECT_EQ(mgr->lostAssets(), looseFiles ? std::vector<std::string>() : c.lostWithoutLooseFiles);
            // A null pointer stands for the pack's own bytes. Otherwise a is the loose file, or
            // "none" when the read found nothing at all.
            const char* a = c.aStaysInThePack ? nullptr : looseFiles ? "loose a" : "none";
            EXPECT_EQ(FileUtils::getInstance().getFileData("a").value_or("none"), a ? a : pattern(30));
            // The result does not matter here; the read gives the manager another chance to repeat
            // its message, which the count below would show.
            FileUtils::getInstance().getFileData("Data/wallinfo.plist");
            // Only the first read said what is wrong with the pack.
            std::size_t said = 0;
            for (const std::string& line : log_)
                said += line.find("resource pack") != std::string::npos;
            EXPECT_EQ(said, 1u);
        }
    }
}

TEST_F(ResPackMgrTest, LostCopyIsLoggedAndTheDiskAnswers) {
    writePack({{"a", "packed"}});
    FileUtils& files = FileUtils::getInstance();
    ASSERT_EQ(files.getFileData("a"), std::optional<std::string>("packed"));
    // No purge follows, so the manager is still running and believes in its copy. The loss comes
    // to light at the read itself, which falls back to the loose file, whereas a new start would
    // make the copy again.
    fs::remove(writable_ / "RES_DATA");
    writeFile(package_ / "a", "loose");
    EXPECT_EQ(files.getFileData("a"), std::optional<std::string>("loose"));
    EXPECT_TRUE(logged("res : Get data from file(a) failed!"));
}

// Needs no fixture, as parseEntry works on the text and the blob's size alone. The end may touch
// the size but not pass it: 100 + 20 = 120 fits in 120, while 100 + 21 = 121 is refused.
TEST(ResPackEntryTest, ParsesOffsetAndLength) {
    auto entry = ResPackMgr::parseEntry("100+20", 120);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->offset, 100u);
    EXPECT_EQ(entry->length, 20u);
    EXPECT_FALSE(ResPackMgr::parseEntry("100+21", 120));
    // The largest signed 32-bit number is still accepted as an offset, and with length 0 it may
    // equal the blob's size.
    EXPECT_TRUE(ResPackMgr::parseEntry("2147483647+0", 2147483647ull));
}

} // namespace

#include "game/resources/ResPackMgr.h"

#include "engine/base/Log.h"
#include "engine/data/Base64.h"
#include "engine/data/PlistWriter.h"
#include "engine/data/Value.h"
#include "engine/io/FileUtils.h"
#include "game/resources/ResPackKey.h"
#include "game/resources/ResPackReadHook.h"
#include "tools/respack/ResPackBuilder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::FileUtils;
using game::ResPackMgr;

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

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
        previousSink_ = engine::Log::setSink([this](std::string_view line) { log_.emplace_back(line); });
    }
    void TearDown() override {
        engine::Log::setSink(previousSink_);
        FileUtils::getInstance().setReadHook(nullptr);
        ResPackMgr::purgeSharedMgr();
        fs::remove_all(root_);
    }

    // An index written by hand, so that entries the builder would never write can be tried.
    void writeIndex(const std::vector<std::pair<std::string, std::string>>& entries) {
        engine::RefPtr<engine::Value> index = engine::Value::makeDictionary();
        for (const auto& [name, value] : entries)
            index->set(name, engine::Value::makeString(value));
        writeFile(package_ / "RES_INFO", engine::Base64::encode(engine::PlistWriter::write(*index)));
    }
    void writePack(const respack::ResPackBuilder::Entries& entries) {
        std::string error;
        auto pack = respack::ResPackBuilder::build(entries, &error);
        ASSERT_TRUE(pack) << error;
        writeFile(package_ / "RES_INFO", pack->info);
        writeFile(package_ / "RES_DATA", pack->data);
    }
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

TEST_F(ResPackMgrTest, NameOutsideTheIndexReadsAsWithoutPack) {
    writePack({{"in.txt", "packed"}});
    writeFile(package_ / "loose.txt", "loose");
    EXPECT_EQ(FileUtils::getInstance().getFileData("loose.txt"), std::optional<std::string>("loose"));
    EXPECT_FALSE(FileUtils::getInstance().getFileData("nowhere.txt"));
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
    writeFile(package_ / "loose" / "table.plist", plist);
    writePack({{"Data/table.plist", plist}});
    FileUtils& files = FileUtils::getInstance();
    engine::RefPtr<engine::Value> packed = files.createDictionaryWithContentsOfFile("Data/table.plist");
    engine::RefPtr<engine::Value> loose = files.createDictionaryWithContentsOfFile("loose/table.plist");
    ASSERT_EQ(packed->size(), 5u);
    EXPECT_TRUE(packed->equals(*loose));
    EXPECT_EQ(packed->textForKey("flag"), "1");
    EXPECT_EQ(packed->textForKey("off"), "0");
    EXPECT_EQ(packed->textForKey("n"), "42");
}

TEST_F(ResPackMgrTest, ScrambledLooseFilesAreRestoredOnlyOutsideThePackage) {
    writePack({{"x", "y"}});
    const std::string clear = "secret level data";
    const std::string scrambled = respack::ResPackBuilder::scramble(clear, game::kResPackScrambleKey);
    writeFile(writable_ / "extra.qvz", scrambled);
    writeFile(package_ / "inside.qvz", scrambled);
    FileUtils& files = FileUtils::getInstance();
    std::string absolute = (writable_ / "extra.qvz").string();
    EXPECT_EQ(files.getFileDataFromPackage(absolute), std::optional<std::string>(clear));
    EXPECT_EQ(files.getFileDataFromPackage("inside.qvz"), std::optional<std::string>(scrambled));
    EXPECT_EQ(files.getFileData("inside.qvz"), std::optional<std::string>(clear));
    EXPECT_FALSE(files.getFileDataFromPackage("missing.qvz"));
    EXPECT_TRUE(logged("2 Get data from file(missing.qvz) failed!"));
}

TEST_F(ResPackMgrTest, UnchangedBlobIsNotCopiedAgain) {
    writePack({{"a", pattern(64)}});
    FileUtils::getInstance().getFileData("a");
    fs::path copy = writable_ / "RES_DATA";
    struct stat first {};
    ASSERT_EQ(::stat(copy.c_str(), &first), 0);

    // Same length, other content: still not rewritten, whatever the copy holds.
    ResPackMgr::purgeSharedMgr();
    writeFile(package_ / "RES_DATA", pattern(64).replace(0, 1, "#"));
    FileUtils::getInstance().getFileData("a");
    struct stat second {};
    ASSERT_EQ(::stat(copy.c_str(), &second), 0);
    EXPECT_EQ(first.st_ino, second.st_ino);
    EXPECT_EQ(first.st_mtim.tv_sec, second.st_mtim.tv_sec);
    EXPECT_EQ(first.st_mtim.tv_nsec, second.st_mtim.tv_nsec);

    // Another length: copied again.
    ResPackMgr::purgeSharedMgr();
    writePack({{"a", pattern(80)}});
    EXPECT_EQ(FileUtils::getInstance().getFileData("a"), std::optional<std::string>(pattern(80)));
    EXPECT_EQ(fs::file_size(copy), 80u);
}

// Every bad entry is refused: the read falls back to the loose file of the same name.
TEST_F(ResPackMgrTest, BadEntriesFallBackToTheLooseFile) {
    struct Case {
        const char* value;
    };
    const Case cases[] = {{"abc"},
                          {"10"},
                          {"1+2+3"},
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
    std::vector<std::pair<std::string, std::string>> index;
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
    EXPECT_TRUE(logged("res : bad entry bad5 = \"190+20\""));
}

TEST_F(ResPackMgrTest, EmptyEntryIsAnEmptyFile) {
    writeFile(package_ / "RES_DATA", pattern(10));
    writeIndex({{"empty", "10+0"}});
    EXPECT_EQ(FileUtils::getInstance().getFileData("empty"), std::optional<std::string>(""));
}

TEST_F(ResPackMgrTest, UnusableIndexLeavesEveryReadToTheDisk) {
    const std::string badIndexes[] = {"not base64 at all!", engine::Base64::encode("<plist><dict><key>"),
                                      engine::Base64::encode("<plist><array/></plist>"), ""};
    writeFile(package_ / "RES_DATA", pattern(50));
    writeFile(package_ / "a", "loose");
    for (const std::string& text : badIndexes) {
        ResPackMgr::purgeSharedMgr();
        writeFile(package_ / "RES_INFO", text);
        EXPECT_EQ(FileUtils::getInstance().getFileData("a"), std::optional<std::string>("loose")) << text;
    }
    fs::remove(package_ / "RES_INFO");
    ResPackMgr::purgeSharedMgr();
    EXPECT_EQ(FileUtils::getInstance().getFileData("a"), std::optional<std::string>("loose"));
}

TEST_F(ResPackMgrTest, BlobShorterThanItsIndexIsNeverReadPastItsEnd) {
    std::string error;
    auto pack = respack::ResPackBuilder::build({{"first", pattern(30)}, {"second", pattern(30)}}, &error);
    ASSERT_TRUE(pack);
    writeFile(package_ / "RES_INFO", pack->info);
    writeFile(package_ / "RES_DATA", pack->data.substr(0, 45)); // cut inside "second"
    writeFile(package_ / "second", "loose second");
    FileUtils& files = FileUtils::getInstance();
    EXPECT_EQ(files.getFileData("first"), std::optional<std::string>(pattern(30)));
    EXPECT_EQ(files.getFileData("second"), std::optional<std::string>("loose second"));
}

TEST_F(ResPackMgrTest, LostCopyIsLoggedAndTheDiskAnswers) {
    writePack({{"a", "packed"}});
    FileUtils& files = FileUtils::getInstance();
    ASSERT_EQ(files.getFileData("a"), std::optional<std::string>("packed"));
    fs::remove(writable_ / "RES_DATA");
    writeFile(package_ / "a", "loose");
    EXPECT_EQ(files.getFileData("a"), std::optional<std::string>("loose"));
    EXPECT_TRUE(logged("res : Get data from file(a) failed!"));
}

TEST(ResPackEntryTest, ParsesOffsetAndLength) {
    auto entry = ResPackMgr::parseEntry("100+20", 120);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->offset, 100u);
    EXPECT_EQ(entry->length, 20u);
    EXPECT_FALSE(ResPackMgr::parseEntry("100+21", 120));
    EXPECT_TRUE(ResPackMgr::parseEntry("2147483647+0", 2147483647ull));
}

} // namespace

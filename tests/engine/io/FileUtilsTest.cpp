/*
 * Exercises file lookup and reading in FileUtils, which draws on the disk, on an asset provider
 * for paths below the assets root, and on a read hook that is asked before the disk. The fixture
 * gives each test an empty folder as its assets root and collects the log in log_, so a test can
 * check both the bytes and what was reported. MapHook plays a pack held in memory, with a visible
 * change to bytes that come from disk. A missing file is told apart from an empty one by an empty
 * optional.
 */
#include "engine/io/FileUtils.h"

#include "engine/base/Log.h"
#include "tests/support/FakeAssetStreams.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::FileUtils;

class FileUtilsTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test processes that run side by side out of each
        // other's folders.
        root_ = fs::temp_directory_path() / ("fileutils-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        // Files left under the same name by a run that ended before TearDown would otherwise be
        // found by this test.
        fs::remove_all(root_);
        fs::create_directories(root_);
        files_.setAssetsRoot(root_.string());
        previousSink_ = engine::Log::setSink([this](std::string_view line) { log_.emplace_back(line); });
    }
    void TearDown() override {
        // The installed sink captures this, so it has to be gone before the fixture is destroyed.
        engine::Log::setSink(previousSink_);
        fs::remove_all(root_);
    }
    void write(const std::string& name, const std::string& bytes) {
        // u8path reads the name as UTF-8, which the non-ASCII file name in a later test depends
        // on.
        fs::path path = root_ / fs::u8path(name);
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the bytes can be read back
        // as soon as write returns.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string path(const std::string& name) const { return (root_ / fs::u8path(name)).string(); }

    fs::path root_;
    FileUtils files_;
    std::vector<std::string> log_;
    engine::Log::Sink previousSink_;
};

// A pack in memory, standing in for the resource pack.
class MapHook : public FileUtils::ReadHook {
public:
    std::optional<std::string> read(std::string_view name) override {
        auto it = entries.find(std::string(name));
        // An absent entry gives nullopt, which sends FileUtils on to the disk.
        if (it == entries.end()) return std::nullopt;
        return it->second;
    }
    bool contains(std::string_view name) override { return entries.count(std::string(name)) > 0; }
    // Changes the bytes in place, so the caller sees the result: 0x32 ^ 0x5A is 0x68, the letter
    // h. Entries of the map are returned as they are and do not pass through here.
    void afterDiskRead(std::string_view, std::string& bytes) override {
        for (char& c : bytes)
            c = static_cast<char>(c ^ 0x5A);
    }
    std::map<std::string, std::string> entries;
};

// An app package behind an asset provider: the assets root only names it, and what lies elsewhere is
// still read from disk.
TEST_F(FileUtilsTest, PathsBelowTheRootAreTheProvidersAndTheRestTheDisks) {
    auto package = std::make_shared<testsupport::FakeAssetStreams>();
    package->assets = {
        {"Data/a.plist", "package a"}, {"hd/Data/b.png", "package hd b"}, {"c.txt", "package c"}};
    // With no such folder on disk, what is found below this root can only come from the provider.
    const std::string root = "/nonexistent-package-root/";
    files_.setAssetsRoot(root);
    // write still uses the fixture's folder, which now lies outside the assets root and is reached
    // through the absolute search path.
    write("outside/d.txt", "disk d");
    files_.setSearchPaths({"hd", "", path("outside")});
    files_.setAssetProvider(package);

    EXPECT_EQ(files_.fullPathForFilename("Data/b.png"), root + "hd/Data/b.png");
    EXPECT_EQ(files_.getFileData("Data/b.png"), std::optional<std::string>("package hd b"));
    // A full path below the root has to lead back to the asset's own key, hd/Data/b.png.
    EXPECT_EQ(files_.getFileData(root + "hd/Data/b.png"), std::optional<std::string>("package hd b"));
    EXPECT_EQ(files_.getFileData("Data/a.plist"), std::optional<std::string>("package a"));
    EXPECT_EQ(files_.getFileDataFromPackage("c.txt"), std::optional<std::string>("package c"));
    EXPECT_EQ(files_.getFileData("d.txt"), std::optional<std::string>("disk d"));
    EXPECT_TRUE(files_.isFileExist("c.txt"));
    // Data is only the start of some asset names, so it does not count as a file.
    EXPECT_FALSE(files_.isFileExist("Data"));
    EXPECT_FALSE(files_.getFileData("e.txt"));
    EXPECT_EQ(log_.back(), "1 Get data from file(e.txt) failed!");
    auto opened = files_.openFile("Data/b.png");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->size(), 12u);
    char middle[2];
    // The twelve bytes are "package hd b", and offset 3 falls on the k.
    EXPECT_EQ(opened->read(3, middle, 2), 2u);
    EXPECT_EQ(std::string(middle, 2), "ka");

    // Without the provider the root is a folder again, here an empty one.
    files_.setAssetProvider(nullptr);
    EXPECT_FALSE(files_.isFileExist("c.txt"));
    EXPECT_EQ(files_.getFileData("d.txt"), std::optional<std::string>("disk d"));
}

TEST_F(FileUtilsTest, FullPathFollowsTheSearchPathsInOrder) {
    write("hd/both.txt", "hd");
    write("sd/both.txt", "sd");
    write("sd/only-sd.txt", "sd");
    write("top.txt", "top");
    fs::create_directories(root_ / "hd/folder.txt");
    // A trailing slash makes no difference, and the empty entry is the root itself. both.txt lies
    // in hd and in sd, and hd wins because it is listed first.
    files_.setSearchPaths({"hd", "sd/", ""});

    struct Row {
        std::string name;
        std::string expected;
    };
    const Row rows[] = {
        {"both.txt", path("hd/both.txt")},
        {"only-sd.txt", path("sd/only-sd.txt")},
        {"top.txt", path("top.txt")},
        {"Data/missing.plist", "Data/missing.plist"}, // found nowhere: unchanged
        {"folder.txt", "folder.txt"},                 // a directory is not a file
        {"/etc/absolute", "/etc/absolute"},
        {"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(files_.fullPathForFilename(row.name), row.expected) << row.name;
    EXPECT_TRUE(files_.isFileExist("only-sd.txt"));
    EXPECT_FALSE(files_.isFileExist("Data/missing.plist"));
    EXPECT_FALSE(files_.isFileExist("folder.txt"));
}

TEST_F(FileUtilsTest, ReadsWholeFilesWithAwkwardNames) {
    // The explicit length of 9 keeps the zero bytes at both ends; a C string would stop at the
    // first.
    std::string binary("\0\x01\xFFhello\0", 9);
    write("Data/\xE5\x90\x8D\xE5\x89\x8D name.bin", binary);
    write("empty.txt", "");
    EXPECT_EQ(files_.getFileData("Data/\xE5\x90\x8D\xE5\x89\x8D name.bin"), binary);
    // An empty file is a successful read of no bytes, so it must not be logged as missing.
    EXPECT_EQ(files_.getFileData("empty.txt"), "");
    EXPECT_TRUE(log_.empty());
}

TEST_F(FileUtilsTest, MissingFileLogsAndGivesNothing) {
    EXPECT_EQ(files_.getFileData("Data/none.plist"), std::nullopt);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0], "1 Get data from file(Data/none.plist) failed!");
}

TEST_F(FileUtilsTest, TheHookAnswersFirstAndSeesDiskReads) {
    auto hook = std::make_shared<MapHook>();
    hook->entries["Data/packed.plist"] = "from the pack";
    hook->entries["shadowed.txt"] = "pack wins";
    write("shadowed.txt", "disk");
    write("loose.txt", std::string("\x32\x3F", 2)); // "he" after the hook's XOR
    files_.setReadHook(hook);

    EXPECT_EQ(files_.getFileData("Data/packed.plist"), "from the pack");
    EXPECT_EQ(files_.getFileData("shadowed.txt"), "pack wins");
    EXPECT_EQ(files_.getFileData("loose.txt"), "he");
    EXPECT_TRUE(files_.isFileExist("Data/packed.plist"));
    // The pack is keyed by relative names, which the lookup leaves unchanged for pack-only assets.
    EXPECT_EQ(files_.fullPathForFilename("Data/packed.plist"), "Data/packed.plist");

    // Without the hook neither its entry nor its XOR applies, and the plain bytes on disk show
    // again.
    files_.setReadHook(nullptr);
    EXPECT_EQ(files_.getFileData("shadowed.txt"), "disk");
}

// A file's first bytes come as its whole read would give them: the hook's first, a loose file's through
// the hook's look at disk reads, all of a shorter file, nothing for a missing one.
TEST_F(FileUtilsTest, TheHeadOfAFileIsTheStartOfItsWholeRead) {
    auto hook = std::make_shared<MapHook>();
    hook->entries["packed.bin"] = "from the pack";
    write("loose.txt", std::string("\x32\x3F\x36", 3)); // "hel" after the hook's XOR
    files_.setReadHook(hook);
    // A length beyond the end gives all the bytes there are. Length 0 gives an empty head, which
    // still differs from the nullopt of the absent file.
    const struct {
        const char* name;
        std::size_t length;
        std::optional<std::string> head;
    } cases[] = {{"packed.bin", 4, "from"}, {"packed.bin", 100, "from the pack"},
                 {"loose.txt", 2, "he"},    {"loose.txt", 9, "hel"},
                 {"packed.bin", 0, ""},     {"absent.txt", 4, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(files_.getFileHead(c.name, c.length), c.head) << c.name << " " << c.length;
    // Unlike getFileData, getFileHead logs nothing for the absent file. The front of log_ is
    // evaluated only if the check fails, and then log_ has a line.
    EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(FileUtilsTest, HookMayReadThroughFileUtilsItself) {
    // The pack reads its own index through the engine's reads while it is being asked.
    class IndexHook : public FileUtils::ReadHook {
    public:
        explicit IndexHook(FileUtils& files) : files_(files) {}
        std::optional<std::string> read(std::string_view name) override {
            // Refusing other names keeps the nested read of index from recursing; it falls through
            // to the disk instead.
            if (name != "asset") return std::nullopt;
            return "via " + files_.getFileData("index").value_or("?");
        }
        bool contains(std::string_view name) override { return name == "asset"; }

    private:
        FileUtils& files_;
    };
    write("index", "index bytes");
    files_.setReadHook(std::make_shared<IndexHook>(files_));
    // A non-recursive lock held by FileUtils while it asks the hook would hang this call.
    EXPECT_EQ(files_.getFileData("asset"), "via index bytes");
}

TEST_F(FileUtilsTest, DictionaryFromFileOrHook) {
    const std::string plist = "<plist><dict><key>1</key><string>0.3|0.2|1</string></dict></plist>";
    write("Data/wallinfo.plist", plist + std::string(4, '\0')); // zero padding after the text
    auto hook = std::make_shared<MapHook>();
    // This text has no plist element around the dictionary and is accepted all the same; a true
    // element reads back as the text "1".
    hook->entries["Data/help.plist"] = "<dict><key>a</key><true/></dict>";
    files_.setReadHook(hook);
    auto fromPack = files_.createDictionaryWithContentsOfFile("Data/help.plist");
    EXPECT_EQ(fromPack->textForKey("a"), "1");
    // The hook has to go before the disk read, because its XOR would garble the plain text of
    // wallinfo.plist.
    files_.setReadHook(nullptr);
    auto fromDisk = files_.createDictionaryWithContentsOfFile("Data/wallinfo.plist");
    ASSERT_TRUE(fromDisk->isDictionary());
    EXPECT_EQ(fromDisk->textForKey("1"), "0.3|0.2|1");
}

TEST_F(FileUtilsTest, BadDictionaryFilesGiveAnEmptyDictionaryAndNameTheFile) {
    write("Data/cut.plist", "<plist><dict><key>1</key><str");
    write("Data/list.plist", "<plist><array><string>x</string></array></plist>");
    write("Data/empty.plist", "");
    // Cut text, an array at the top level, an empty file and a missing one all end the same way,
    // so a caller can use the result without a null check.
    for (const char* name : {"Data/cut.plist", "Data/list.plist", "Data/empty.plist", "Data/none.plist"}) {
        // Clearing for each name ties the last log line to the file at hand; lines before it need
        // not name the file.
        log_.clear();
        auto dict = files_.createDictionaryWithContentsOfFile(name);
        ASSERT_NE(dict, nullptr) << name;
        EXPECT_TRUE(dict->isDictionary());
        EXPECT_EQ(dict->size(), 0u);
        ASSERT_FALSE(log_.empty()) << name;
        EXPECT_NE(log_.back().find(name), std::string::npos) << log_.back();
    }
}

TEST_F(FileUtilsTest, WritablePathIsCreatedAndEndsWithASlash) {
    // Neither data nor data/dir exists yet and the path has no trailing slash, so the checks below
    // show that both are supplied.
    files_.setWritablePath((root_ / "data/dir").string());
    std::string writable = files_.getWritablePath();
    EXPECT_EQ(writable, (root_ / "data/dir").string() + "/");
    EXPECT_TRUE(fs::is_directory(writable));
}

} // namespace

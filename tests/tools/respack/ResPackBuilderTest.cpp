/*
 * Checks the resource pack builder from both ends: packing entries in memory, and collecting them
 * from a folder. The packing tests feed the result to unpack(), which decodes the index and cuts
 * each entry out of the data, then compare names and bytes with the input. Folder tests work in a
 * fresh temporary directory that the fixture creates and removes. The last test joins both halves
 * over the project's own assets.
 */
#include "tools/respack/ResPackBuilder.h"

#include "engine/data/Base64.h"
#include "engine/data/PlistReader.h"
#include "game/resources/ResPackKey.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <unistd.h>

namespace {

using respack::ResPackBuilder;

// Reads every entry back the way the game does: index from RES_INFO, then offset and length into
// RES_DATA.
std::map<std::string, std::string> unpack(const ResPackBuilder::Pack& pack) {
    std::map<std::string, std::string> out;
    auto xml = engine::Base64::decode(pack.info);
    // The ASSERT macros need a function returning void, so each check here is an EXPECT followed
    // by an early return where going on would dereference nothing.
    EXPECT_TRUE(xml);
    if (!xml) {
        return out;
    }
    auto index = engine::PlistReader::parse(*xml, "RES_INFO");
    EXPECT_TRUE(index && index->isDictionary());
    if (!index) {
        return out;
    }
    for (const auto& [name, value] : index->entries()) {
        const std::string& text = value->text();
        const auto plus = text.find('+');
        EXPECT_NE(plus, std::string::npos) << name << ": " << text;
        // The index text is "offset+length" in decimal: "8+4" means four bytes starting at byte 8.
        const std::size_t offset = std::stoul(text.substr(0, plus));
        const std::size_t length = std::stoul(text.substr(plus + 1));
        EXPECT_LE(offset + length, pack.data.size()) << name;
        out[name] = pack.data.substr(offset, length);
    }
    return out;
}

TEST(ResPackBuilder, EntriesReadBackByOffsetAndLength) {
    // Covers the awkward cases: an empty file, a name outside ASCII, content with a zero byte and
    // 0xFF, and a name whose characters need escaping in XML. The explicit length 4 keeps the
    // bytes after the zero, which a plain literal would lose.
    const ResPackBuilder::Entries entries = {
        {"Data/wallinfo.plist", "<plist/>"},
        {"empty.txt", ""},
        {"fonts/\xE5\xAD\x97.fnt", std::string("a\0b\xFF", 4)},
        {"x&<y>.png", "xy"},
    };
    std::string error;
    auto pack = ResPackBuilder::build(entries, &error);
    ASSERT_TRUE(pack) << error;
    // 8 + 0 + 4 + 2 bytes: the entries lie end to end with no padding or separators.
    EXPECT_EQ(pack->data.size(), 14u);
    const auto back = unpack(*pack);
    ASSERT_EQ(back.size(), entries.size());
    for (const auto& [name, bytes] : entries) {
        ASSERT_TRUE(back.count(name)) << name;
        EXPECT_EQ(back.at(name), bytes) << name;
    }
}

TEST(ResPackBuilder, RejectsANameGivenTwice) {
    std::string error;
    EXPECT_FALSE(ResPackBuilder::build({{"a", "1"}, {"a", "2"}}, &error));
    EXPECT_NE(error.find('a'), std::string::npos);
}

TEST(ResPackBuilder, ScrambleIsItsOwnInverse) {
    const std::string plain("plist\0\xFF\x01", 8);
    const std::string scrambled = ResPackBuilder::scramble(plain, game::kResPackScrambleKey);
    ASSERT_EQ(scrambled.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // The casts keep a byte such as 0xFF at 255; where char is signed it would widen to -1 and
        // the comparison with the XOR result would go wrong.
        EXPECT_EQ(static_cast<unsigned char>(scrambled[i]),
                  static_cast<unsigned char>(plain[i]) ^ game::kResPackScrambleKey);
    }
    EXPECT_EQ(ResPackBuilder::scramble(scrambled, game::kResPackScrambleKey), plain);
}

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "respack-XXXXXX").string();
        // mkdtemp replaces the X's in pattern itself, so root_ can only be taken from it
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    // Creates the parent folders first, since opening a file for writing does not make them.
    void put(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories((root_ / name).parent_path());
        std::ofstream(root_ / name, std::ios::binary) << bytes;
    }
    std::filesystem::path root_;
};

TEST_F(TempDir, CollectNamesFilesRelativeToTheRootInByteOrder) {
    put("b.txt", "B");
    put("Data/help.plist", "H");
    put("a/\xE6\x97\xA5/c.png", "C");
    put("a/empty", "");
    std::string error;
    auto entries = ResPackBuilder::collect(root_, &error);
    ASSERT_TRUE(entries) << error;
    // Names compare as unsigned bytes: "D" (0x44) comes before "a" (0x61), and "a/e" (0x65) before
    // "a/" followed by 0xE6. The files were written in another order, so the sorting has to come
    // from collect().
    const ResPackBuilder::Entries expected = {
        {"Data/help.plist", "H"}, {"a/empty", ""}, {"a/\xE6\x97\xA5/c.png", "C"}, {"b.txt", "B"}};
    EXPECT_EQ(*entries, expected);
}

TEST_F(TempDir, CollectReportsAMissingFolder) {
    std::string error;
    EXPECT_FALSE(ResPackBuilder::collect(root_ / "nowhere", &error));
    EXPECT_FALSE(error.empty());
}

// The pack the build ships: every committed asset comes back byte for byte.
TEST(ResPackBuilder, PackOfTheCommittedAssetsRoundTrips) {
    const std::filesystem::path assets = std::filesystem::path(SKYLARKEN_SOURCE_DIR) / "assets";
    std::string error;
    auto entries = ResPackBuilder::collect(assets, &error);
    ASSERT_TRUE(entries) << error;
    // Keeps the test from passing on an empty or nearly empty folder, where the loop below would
    // have little to compare.
    ASSERT_GT(entries->size(), 200u);
    auto pack = ResPackBuilder::build(*entries, &error);
    ASSERT_TRUE(pack) << error;
    const auto back = unpack(*pack);
    ASSERT_EQ(back.size(), entries->size());
    for (const auto& [name, bytes] : *entries) {
        // Reads the file again instead of relying on the collected bytes, so a mistake in
        // collect() shows up as well as one in build().
        std::ifstream in(assets / name, std::ios::binary);
        const std::string onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(back.count(name)) << name;
        // Comparing inside EXPECT_TRUE keeps a failure message down to the name; EXPECT_EQ would
        // print both files' contents.
        EXPECT_TRUE(back.at(name) == onDisk) << name << " differs from the file";
    }
    EXPECT_TRUE(back.count("Data/wallinfo.plist"));
}

} // namespace

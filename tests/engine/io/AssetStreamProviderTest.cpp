/*
 * Reads assets through an in-memory fake whose streams deliver a few bytes at a time and can be
 * told to fail. A file is read by offset and answers with the count of bytes that arrived, which
 * may be less than asked. readAll turns a short count into a failure, so its caller gets the whole
 * asset or none of it. One open file may be read from several threads at once.
 */
#include "engine/io/AssetStreamProvider.h"

#include "tests/support/FakeAssetStreams.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::FakeAssetStreams;

struct ReadCase {
    std::uint64_t offset;
    std::size_t length;
    const char* expected;
};

TEST(AssetStreamProviderTest, ReadsAtAnOffsetAcrossShortReadsAndStopsAtTheEnd) {
    FakeAssetStreams streams;
    streams.assets["Data/a.txt"] = "0123456789";
    auto file = streams.open("Data/a.txt");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 10u);
    // Offset 8 with length 5 gives "89", since two bytes remain; offsets at or past the end (10
    // and 25) give a count of 0 and no error.
    const ReadCase cases[] = {
        {0, 10, "0123456789"}, {4, 3, "456"}, {8, 5, "89"}, {9, 1, "9"}, {10, 4, ""}, {25, 4, ""}, {2, 0, ""},
    };
    for (const ReadCase& c : cases) {
        std::string buffer(c.length, '?');
        const std::size_t n = file->read(c.offset, buffer.data(), buffer.size());
        EXPECT_EQ(buffer.substr(0, n), c.expected) << "offset " << c.offset << " length " << c.length;
    }
    std::string whole;
    ASSERT_TRUE(engine::AssetProvider::readAll(*file, whole));
    EXPECT_EQ(whole, "0123456789");
}

TEST(AssetStreamProviderTest, MissingAssetsFailedSeeksAndReadErrorsGiveNothingOrAShortCount) {
    FakeAssetStreams streams;
    streams.assets["a"] = "abcdefghij";
    streams.assets["empty"] = "";
    EXPECT_FALSE(streams.open("b"));
    auto empty = streams.open("empty");
    ASSERT_TRUE(empty);
    // The old content shows that reading an empty asset succeeds and replaces the string, unlike
    // the failed read below, which leaves it alone.
    std::string bytes = "left";
    EXPECT_TRUE(engine::AssetProvider::readAll(*empty, bytes));
    EXPECT_EQ(bytes, "");

    auto file = streams.open("a");
    char buffer[10];
    streams.failSeeks = true;
    EXPECT_EQ(file->read(2, buffer, 4), 0u);
    streams.failSeeks = false;
    // Two reads of 3 bytes, then an error: the count says what arrived, and a whole read fails.
    streams.readsBeforeFailure = 2;
    auto failing = streams.open("a");
    EXPECT_EQ(failing->read(0, buffer, 10), 6u);
    bytes = "kept";
    EXPECT_FALSE(engine::AssetProvider::readAll(*streams.open("a"), bytes));
    EXPECT_EQ(bytes, "kept");
}

TEST(AssetStreamProviderTest, ThreadsReadingOneFileGetTheirOwnBytes) {
    FakeAssetStreams streams;
    std::string blob;
    for (int i = 0; i < 4096; ++i)
        blob += static_cast<char>('a' + i % 26);
    streams.assets["blob"] = blob;
    auto file = streams.open("blob");
    std::vector<std::thread> readers;
    // Each thread writes its own bool object, which needs no lock; the packed bits of a
    // std::vector<bool> would make these writes race.
    std::array<bool, 4> right{};
    readers.reserve(4);
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            bool ok = true;
            for (int i = 0; i < 200 && ok; ++i) {
                // The offset is at most 3999, and 3999 + 64 = 4063 stays within the 4096 bytes, so
                // a short count is an error here. The threads start 997 bytes apart, so a position
                // shared between them would give wrong bytes.
                const std::uint64_t offset = static_cast<std::uint64_t>((t * 997 + i * 31) % 4000);
                char buffer[64];
                ok = file->read(offset, buffer, sizeof buffer) == sizeof buffer &&
                     std::string(buffer, sizeof buffer) == blob.substr(offset, sizeof buffer);
            }
            right[static_cast<std::size_t>(t)] = ok;
        });
    }
    // The flags and the captured locals are used by the threads until they end, so the joins come
    // before the comparison.
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(right, (std::array<bool, 4>{true, true, true, true}));
}

} // namespace

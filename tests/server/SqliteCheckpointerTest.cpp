#include "SqliteCheckpointer.h"

#include "SqliteConnection.h"
#include "TestStores.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The size in pages that the file's own header gives: what the checkpoints have copied into it so far.
std::uint32_t pagesInFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[32] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    return (std::uint32_t{header[28]} << 24) | (std::uint32_t{header[29]} << 16) |
           (std::uint32_t{header[30]} << 8) | header[31];
}

// Some 600 pages written through a connection that leaves checkpoints to others: below SQLite's own
// threshold, so only the checkpointer moves them into the file, while the connection stays open.
TEST(SqliteCheckpointerTest, CopiesTheLogIntoTheFileWhileTheWriterStaysOpen) {
    const fs::path folder = TestStores::freshFolder("skylarken-checkpointer");
    const fs::path file = folder / "store.db";
    {
        server::SqliteConnection writer(file.string(), true);
        writer.run("CREATE TABLE rows (body TEXT NOT NULL)", {});
        for (int i = 0; i < 600; ++i) {
            writer.run("INSERT INTO rows (body) VALUES (?)",
                       {std::string(3000, static_cast<char>('a' + i % 26))});
        }
        EXPECT_LT(pagesInFile(file), 10u) << "nothing is checkpointed yet";
        server::SqliteCheckpointer checkpointer(file.string());
        // Bounded: 100 checkpoint intervals.
        for (int wait = 0; wait < 100 && pagesInFile(file) < 600; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(server::SqliteCheckpointer::kIntervalMs));
        }
        EXPECT_GE(pagesInFile(file), 600u);
        auto rows = writer.run("SELECT COUNT(*) FROM rows", {});
        EXPECT_EQ(std::get<std::int64_t>(rows.at(0).at(0)), 600);
    }
    fs::remove_all(folder);
}

} // namespace

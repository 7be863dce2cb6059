// The pool around a store: SQLite's write transactions, committed together, stay one transaction each.
#include "Database.h"

#include "TestStores.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Writers at once, so that many are queued while one runs: each inserts its row and then, every third
// one, fails (an error of its own or a statement the store refuses), which must undo its row alone.
TEST(DatabaseTest, WritesCommittedTogetherFailOneByOne) {
    const fs::path folder = TestStores::freshFolder("skylarken-database");
    {
        auto database = server::Database::open("sqlite:" + (folder / "store.db").string(), "");
        database->transaction(true, [](server::SqlConnection& sql) {
            sql.run("CREATE TABLE rows (name TEXT PRIMARY KEY)", {});
            sql.run("INSERT INTO rows (name) VALUES ('taken')", {});
        });
        constexpr int kWriters = 16;
        constexpr int kWrites = 30;
        std::atomic<int> wrongAnswers{0};
        std::vector<std::thread> writers;
        writers.reserve(kWriters);
        for (int w = 0; w < kWriters; ++w) {
            writers.emplace_back([&, w] {
                for (int i = 0; i < kWrites; ++i) {
                    const std::string name = std::to_string(w) + "-" + std::to_string(i);
                    const int failure = (w + i) % 3; // 0 none, 1 thrown by the work, 2 refused by the store
                    try {
                        database->transaction(true, [&](server::SqlConnection& sql) {
                            sql.run("INSERT INTO rows (name) VALUES (?)", {name});
                            // Keeps the writer thread busy, so that the others queue up meanwhile.
                            std::this_thread::sleep_for(std::chrono::microseconds(200));
                            if (failure == 1) {
                                throw std::runtime_error("work failed");
                            }
                            if (failure == 2) {
                                sql.run("INSERT INTO rows (name) VALUES ('taken')", {});
                            }
                        });
                        wrongAnswers += failure != 0;
                    } catch (const server::SqlError&) {
                        wrongAnswers += failure != 2;
                    } catch (const std::runtime_error&) {
                        wrongAnswers += failure != 1;
                    }
                }
            });
        }
        for (auto& writer : writers) {
            writer.join();
        }
        EXPECT_EQ(wrongAnswers.load(), 0);
        for (int w = 0; w < kWriters; ++w) {
            for (int i = 0; i < kWrites; ++i) {
                const std::string name = std::to_string(w) + "-" + std::to_string(i);
                auto rows = database->query("SELECT COUNT(*) FROM rows WHERE name = ?", {name});
                EXPECT_EQ(std::get<std::int64_t>(rows.at(0).at(0)), (w + i) % 3 == 0 ? 1 : 0) << name;
            }
        }
    }
    fs::remove_all(folder);
}

} // namespace

#pragma once

#include "SqlConnection.h"

#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

// A connection to an SQLite file (created when missing) in WAL mode. Waits up to 10 s for a lock held by
// another connection instead of failing under load.
class SqliteConnection : public SqlConnection {
public:
    // With checkpointsElsewhere a commit copies the write-ahead log into the file only once the log has
    // grown far (kBackstopCheckpointPages), leaving that to a SqliteCheckpointer.
    static constexpr int kBackstopCheckpointPages = 20000;

    explicit SqliteConnection(const std::string& path, bool checkpointsElsewhere = false);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    void begin(bool writes) override;
    void commit() override;
    void rollback() override;
    std::vector<SqlRow> run(const std::string& sql, const std::vector<SqlValue>& params) override;
    const char* dialect() const override { return "sqlite"; }
    const char* autoIdColumn() const override { return "INTEGER PRIMARY KEY"; }

private:
    void execute(const char* sql);
    [[noreturn]] void fail(const std::string& context, int code);

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

} // namespace server

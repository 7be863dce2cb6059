/*
 * Runs SQL over a single SQLite handle, where a failing open, prepare or step surfaces as a thrown
 * SqlError. run prepares each SQL text once, keeps the statement in statements_ and reuses it for
 * later calls, so the destructor finalizes them before closing the handle. The handle is opened
 * without SQLite's own mutex, so two threads must not use one connection at the same time.
 */
#include "SqliteConnection.h"

#include <sqlite3.h>

namespace server {

namespace {
constexpr int kBusyTimeoutMs = 10000;
} // namespace

SqliteConnection::SqliteConnection(const std::string& path, bool checkpointsElsewhere) {
    int code = sqlite3_open_v2(path.c_str(), &db_,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually hands back a handle even when opening fails, so the message is copied out
    // before that handle is closed; sqlite3_errstr serves when there is none.
    if (code != SQLITE_OK) {
        std::string message =
            "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqlError(message, false, true);
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    try {
        execute("PRAGMA journal_mode=WAL");
        // In WAL mode NORMAL keeps every commit through a crash of the process; only a power loss can
        // take the last ones.
        execute("PRAGMA synchronous=NORMAL");
        if (checkpointsElsewhere) {
            sqlite3_wal_autocheckpoint(db_, kBackstopCheckpointPages);
        }
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the handle is closed here.
        sqlite3_close(db_);
        throw;
    }
}

SqliteConnection::~SqliteConnection() {
    for (auto& [sql, statement] : statements_) {
        sqlite3_finalize(statement);
    }
    sqlite3_close(db_);
}

void SqliteConnection::fail(const std::string& context, int code) {
    // Extended codes keep the primary one in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff is 5, SQLITE_BUSY.
    int primary = code & 0xff;
    bool retryable = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
    throw SqlError(context + ": " + sqlite3_errmsg(db_), retryable);
}

void SqliteConnection::execute(const char* sql) {
    int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        fail(sql, code);
    }
}

void SqliteConnection::begin(bool writes) {
    // IMMEDIATE takes the write lock now, so the waiting happens here and not halfway through the
    // transaction.
    execute(writes ? "BEGIN IMMEDIATE" : "BEGIN");
}

void SqliteConnection::commit() {
    execute("COMMIT");
}

void SqliteConnection::rollback() {
    // SQLite ends the transaction itself after some errors, and a ROLLBACK would then fail with
    // none open.
    if (!sqlite3_get_autocommit(db_)) {
        execute("ROLLBACK");
    }
}

std::vector<SqlRow> SqliteConnection::run(const std::string& sql, const std::vector<SqlValue>& params) {
    sqlite3_stmt*& statement = statements_[sql];
    if (!statement) {
        int code =
            sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size() + 1), &statement, nullptr);
        if (code != SQLITE_OK) {
            statements_.erase(sql);
            fail(sql, code);
        }
    }
    sqlite3_stmt* current = statement;
    // SQLite refuses to bind to a statement that is still mid-run, and bindings outlive a reset,
    // so both are cleared.
    sqlite3_reset(current);
    sqlite3_clear_bindings(current);
    for (std::size_t i = 0; i < params.size(); ++i) {
        // Parameters count from 1: params[0] binds to index 1.
        int index = static_cast<int>(i + 1);
        const SqlValue& value = params[i];
        if (const auto* number = std::get_if<std::int64_t>(&value)) {
            sqlite3_bind_int64(current, index, *number);
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            sqlite3_bind_text(current, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(current, index);
        }
    }
    std::vector<SqlRow> rows;
    for (;;) {
        int code = sqlite3_step(current);
        if (code == SQLITE_DONE) {
            break;
        }
        if (code != SQLITE_ROW) {
            sqlite3_reset(current);
            fail(sql, code);
        }
        int columns = sqlite3_column_count(current);
        SqlRow row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(current, c)) {
            case SQLITE_INTEGER:
                row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(current, c)));
                break;
            case SQLITE_NULL:
                row.emplace_back(nullptr);
                break;
            default: {
                // Floats and blobs arrive as text too. The text is fetched first because that
                // conversion settles the byte count asked for next.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(current, c));
                row.emplace_back(
                    std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(current, c))));
            }
            }
        }
        rows.push_back(std::move(row));
    }
    sqlite3_reset(current);
    return rows;
}

} // namespace server

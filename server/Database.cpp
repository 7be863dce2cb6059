#include "Database.h"

#include "PostgresConnection.h"
#include "SqliteConnection.h"

#include <chrono>
#include <thread>

namespace server {

namespace {
constexpr int kMaxAttempts = 20;
} // namespace

Database::Database(Connector connect, bool serialWrites)
    : connect_(std::move(connect)), serialWrites_(serialWrites) {}

std::unique_ptr<Database> Database::open(const std::string& url, const std::string& dataDir) {
    std::unique_ptr<Database> database;
    if (url.starts_with("postgresql://") || url.starts_with("postgres://")) {
        database = std::make_unique<Database>([url] { return std::make_unique<PostgresConnection>(url); });
    } else {
        std::string path = url.starts_with("sqlite:") ? url.substr(7) : url;
        if (path.empty()) {
            path = (dataDir.empty() ? std::string(".") : dataDir) + "/skylarken-server.db";
        }
        database =
            std::make_unique<Database>([path] { return std::make_unique<SqliteConnection>(path); }, true);
    }
    // Fails here, at start, when the store cannot be reached.
    database->release(database->acquire());
    return database;
}

std::unique_ptr<SqlConnection> Database::acquire() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto connection = std::move(idle_.back());
            idle_.pop_back();
            return connection;
        }
    }
    return connect_();
}

void Database::release(std::unique_ptr<SqlConnection> connection) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
}

void Database::transaction(bool writes, const std::function<void(SqlConnection&)>& work) {
    attempt(true, writes, work);
}

std::vector<SqlRow> Database::query(const std::string& sql, const std::vector<SqlValue>& params) {
    std::vector<SqlRow> rows;
    attempt(false, false, [&](SqlConnection& connection) { rows = connection.run(sql, params); });
    return rows;
}

void Database::attempt(bool wrapped, bool writes, const std::function<void(SqlConnection&)>& work) {
    std::unique_lock writer(writeMutex_, std::defer_lock);
    if (wrapped && writes && serialWrites_) {
        writer.lock();
    }
    bool reopened = false;
    for (int attempt = 1;; ++attempt) {
        auto connection = acquire();
        bool committing = false;
        try {
            if (wrapped) {
                connection->begin(writes);
            }
            work(*connection);
            committing = wrapped;
            if (wrapped) {
                connection->commit();
            }
            release(std::move(connection));
            return;
        } catch (const SqlError& error) {
            bool broken = error.broken();
            // A store that restarted broke every pooled connection: they all go, and the work runs once more
            // on a new one. Not when the commit itself broke off: that one may have been stored.
            if (broken && !committing && !reopened) {
                reopened = true;
                {
                    std::lock_guard lock(mutex_);
                    idle_.clear();
                }
                continue;
            }
            if (!broken) {
                try {
                    connection->rollback();
                } catch (const SqlError&) {
                    broken = true;
                }
            }
            if (!broken) {
                release(std::move(connection));
            }
            if (!error.retryable() || attempt >= kMaxAttempts) {
                throw;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(attempt));
        } catch (...) {
            try {
                connection->rollback();
                release(std::move(connection));
            } catch (const SqlError&) {
            }
            throw;
        }
    }
}

} // namespace server

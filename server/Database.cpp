#include "Database.h"

#include "PostgresConnection.h"
#include "SqliteCheckpointer.h"
#include "SqliteConnection.h"

#include <chrono>
#include <thread>

namespace server {

namespace {
constexpr int kMaxAttempts = 20;
} // namespace

Database::Database(Connector connect, bool serialWrites)
    : connect_(std::move(connect)), serialWrites_(serialWrites) {
    if (serialWrites_) {
        writer_ = std::thread([this] { writeQueued(); });
    }
}

Database::~Database() {
    {
        std::lock_guard lock(writesMutex_);
        closing_ = true;
    }
    writesQueued_.notify_one();
    if (writer_.joinable()) {
        writer_.join();
    }
}

std::unique_ptr<Database> Database::open(const std::string& url, const std::string& dataDir) {
    std::unique_ptr<Database> database;
    if (url.starts_with("postgresql://") || url.starts_with("postgres://")) {
        database = std::make_unique<Database>([url] { return std::make_unique<PostgresConnection>(url); });
    } else {
        std::string path = url.starts_with("sqlite:") ? url.substr(7) : url;
        if (path.empty()) {
            path = (dataDir.empty() ? std::string(".") : dataDir) + "/skylarken-server.db";
        }
        // The checkpointer lives as long as the connector, which the database keeps to its end.
        auto checkpointer = std::make_shared<SqliteCheckpointer>(path);
        database = std::make_unique<Database>(
            [path, checkpointer] { return std::make_unique<SqliteConnection>(path, true); }, true);
    }
    // Fails here, at start, when the store cannot be reached.
    database->release(database->acquire());
    return database;
}

std::unique_ptr<SqlConnection> Database::acquire() {
    {
        // The lock ends before connect_() runs, so a slow connect does not hold up threads that
        // return or borrow connections.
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

struct Database::QueuedWrite {
    explicit QueuedWrite(const std::function<void(SqlConnection&)>& queued) : work(&queued) {}

    const std::function<void(SqlConnection&)>* work;
    std::exception_ptr error;
    bool done = false;
    std::condition_variable doneSignal;
};

void Database::transaction(bool writes, const std::function<void(SqlConnection&)>& work) {
    if (writes && serialWrites_) {
        queued(work);
    } else {
        attempt(true, writes, work);
    }
}

void Database::queued(const std::function<void(SqlConnection&)>& work) {
    QueuedWrite mine(work);
    std::unique_lock lock(writesMutex_);
    queuedWrites_.push_back(&mine);
    writesQueued_.notify_one();
    // Woken alone, not with the writers queued after this batch.
    mine.doneSignal.wait(lock, [&] { return mine.done; });
    lock.unlock();
    if (mine.error) {
        std::rethrow_exception(mine.error);
    }
}

void Database::writeQueued() {
    std::unique_lock lock(writesMutex_);
    for (;;) {
        writesQueued_.wait(lock, [&] { return closing_ || !queuedWrites_.empty(); });
        if (queuedWrites_.empty()) {
            return;
        }
        std::vector<QueuedWrite*> batch;
        batch.swap(queuedWrites_);
        lock.unlock();
        commitTogether(batch);
        lock.lock();
        // Under the lock: a writer told it is done returns, and its entry goes, only once the lock is free.
        for (QueuedWrite* write : batch) {
            write->done = true;
            write->doneSignal.notify_one();
        }
    }
}

void Database::commitTogether(const std::vector<QueuedWrite*>& batch) {
    auto alone = [this](QueuedWrite& write) {
        try {
            attempt(true, true, *write.work);
            write.error = nullptr;
        } catch (...) {
            write.error = std::current_exception();
        }
    };
    if (batch.size() == 1) {
        alone(*batch[0]);
        return;
    }
    try {
        attempt(true, true, [&](SqlConnection& sql) {
            for (QueuedWrite* write : batch) {
                sql.run("SAVEPOINT queued", {});
                try {
                    (*write->work)(sql);
                    write->error = nullptr;
                } catch (const SqlError& error) {
                    // Busy or broken: the batch as a whole runs again or falls back to one by one.
                    if (error.retryable() || error.broken()) {
                        throw;
                    }
                    write->error = std::current_exception();
                } catch (...) {
                    write->error = std::current_exception();
                }
                if (write->error) {
                    // Throws when the failure took the whole transaction with it.
                    sql.run("ROLLBACK TO queued", {});
                }
                sql.run("RELEASE queued", {});
            }
        });
    } catch (...) {
        // The batch could not be committed (a full disk, say): nothing of it is stored, and each write runs
        // alone for its own answer.
        for (QueuedWrite* write : batch) {
            alone(*write);
        }
    }
}

std::vector<SqlRow> Database::query(const std::string& sql, const std::vector<SqlValue>& params) {
    std::vector<SqlRow> rows;
    attempt(false, false, [&](SqlConnection& connection) { rows = connection.run(sql, params); });
    return rows;
}

void Database::attempt(bool wrapped, bool writes, const std::function<void(SqlConnection&)>& work) {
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

#pragma once

#include "SqlConnection.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace server {

// A store reached through a pool of connections: SQLite ("sqlite:PATH" or a plain path) or PostgreSQL
// ("postgresql://..." or "postgres://..."). Thread-safe; each transaction borrows one connection.
class Database {
public:
    using Connector = std::function<std::unique_ptr<SqlConnection>()>;

    // serialWrites: the store takes one writer at a time (SQLite), so write transactions of this process
    // queue here for a thread of its own instead of in the store's busy wait, which sleeps in steps of
    // milliseconds. That thread commits the transactions that queued up meanwhile as one (each in a
    // savepoint of its own, so a failing one leaves the others whole): one commit per batch instead of one
    // hand-over of the write lock and one commit per request. Each transaction still returns only once
    // its commit is done.
    explicit Database(Connector connect, bool serialWrites = false);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    // Opens url, or the SQLite file "skylarken-server.db" in dataDir when url is empty. Throws SqlError
    // when the store cannot be reached.
    static std::unique_ptr<Database> open(const std::string& url, const std::string& dataDir);

    // Runs work inside one transaction and commits it; a retryable failure runs work again from the start
    // (a few times, with short pauses), and so does a broken connection (once, on a new connection, the pool
    // emptied), so work must only fill its results, never act outside the store.
    void transaction(bool writes, const std::function<void(SqlConnection&)>& work);
    // One reading statement on its own, without a transaction around it (one round trip instead of three).
    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params);

private:
    struct QueuedWrite;

    void queued(const std::function<void(SqlConnection&)>& work);
    void writeQueued();
    void commitTogether(const std::vector<QueuedWrite*>& batch);
    void attempt(bool wrapped, bool writes, const std::function<void(SqlConnection&)>& work);
    std::unique_ptr<SqlConnection> acquire();
    void release(std::unique_ptr<SqlConnection> connection);

    Connector connect_;
    bool serialWrites_;
    std::mutex writesMutex_;
    std::condition_variable writesQueued_;
    std::vector<QueuedWrite*> queuedWrites_;
    bool closing_ = false;
    std::thread writer_; // runs only with serialWrites
    std::mutex mutex_;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
};

} // namespace server

#include "SqliteCheckpointer.h"

#include "SqliteConnection.h"

#include <chrono>
#include <memory>

namespace server {

SqliteCheckpointer::SqliteCheckpointer(const std::string& path) : thread_([this, path] { run(path); }) {}

SqliteCheckpointer::~SqliteCheckpointer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    stopping_.notify_one();
    thread_.join();
}

void SqliteCheckpointer::run(const std::string& path) {
    // Opened at the first round, once the server's own first connection has made the file.
    std::unique_ptr<SqliteConnection> connection;
    std::unique_lock lock(mutex_);
    while (!stopping_.wait_for(lock, std::chrono::milliseconds(kIntervalMs), [this] { return stop_; })) {
        lock.unlock();
        try {
            if (!connection) {
                connection = std::make_unique<SqliteConnection>(path, true);
            }
            connection->run("PRAGMA wal_checkpoint(PASSIVE)", {});
        } catch (const SqlError&) {
            // A busy or full store, or one that did not open: the next round tries again, and past the
            // backstop commits checkpoint themselves.
        }
        lock.lock();
    }
}

} // namespace server

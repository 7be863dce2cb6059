#include "SqliteCheckpointer.h"

#include "SqliteConnection.h"

#include <chrono>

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
    try {
        SqliteConnection connection(path, true);
        std::unique_lock lock(mutex_);
        while (!stopping_.wait_for(lock, std::chrono::milliseconds(kIntervalMs), [this] { return stop_; })) {
            lock.unlock();
            try {
                connection.run("PRAGMA wal_checkpoint(PASSIVE)", {});
            } catch (const SqlError&) {
                // A busy or full store: the next round tries again, and commits checkpoint past the backstop.
            }
            lock.lock();
        }
    } catch (const SqlError&) {
        // The store did not open here; the server's own connections report that.
    }
}

} // namespace server

#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace server {

// Copies an SQLite file's write-ahead log into the file every kIntervalMs on a thread and connection of its
// own, without blocking writers or readers (a passive checkpoint), so that a commit never waits for it: a
// commit that reaches SQLite's own threshold of 1,000 pages checkpoints, and syncs the file, while the
// next writers wait. Connections that leave it this work are opened with checkpointsElsewhere.
class SqliteCheckpointer {
public:
    static constexpr int kIntervalMs = 100;

    explicit SqliteCheckpointer(const std::string& path);
    ~SqliteCheckpointer();
    SqliteCheckpointer(const SqliteCheckpointer&) = delete;
    SqliteCheckpointer& operator=(const SqliteCheckpointer&) = delete;

private:
    void run(const std::string& path);

    std::mutex mutex_;
    std::condition_variable stopping_;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace server

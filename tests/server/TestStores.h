#pragma once

#include "Database.h"

#include <filesystem>
#include <memory>
#include <string>

// The stores the shared suites run against: "sqlite" (a file in a temporary folder) and "postgresql"
// (a fresh database on the test cluster).
class TestStores {
public:
    // A store URL for backend, empty (with the test skipped) when PostgreSQL is not there.
    static std::string url(const std::string& backend, const std::filesystem::path& folder);
    // An empty temporary folder named after prefix, the process and the running test.
    static std::filesystem::path freshFolder(const std::string& prefix);
};

/*
 * Picks a test's store: a file in the given folder for "sqlite", a fresh cluster database for any
 * other name, or an empty string without a cluster.
 */
#include "TestStores.h"

#include "PostgresCluster.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

std::string TestStores::url(const std::string& backend, const std::filesystem::path& folder) {
    if (backend == "sqlite") {
        return "sqlite:" + (folder / "store.db").string();
    }
    PostgresCluster* cluster = PostgresCluster::get();
    return cluster ? cluster->freshDatabase() : std::string();
}

std::filesystem::path TestStores::freshFolder(const std::string& prefix) {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Parameterized tests have a slash in their names: "Works/0" becomes "Works-0", one folder
    // instead of two nested ones.
    std::replace(test.begin(), test.end(), '/', '-');
    auto folder =
        std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" + test);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

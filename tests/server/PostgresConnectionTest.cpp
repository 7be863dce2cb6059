#include "PostgresConnection.h"

#include "PostgresCluster.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

// A statement that hangs (a lock never released, a runaway query) ends with an error instead of holding a
// handler thread for good; the URL may set its own limit.
TEST(PostgresConnectionTest, AStatementGivesUpAfterItsTimeOut) {
    PostgresCluster* cluster = PostgresCluster::get();
    if (!cluster) {
        GTEST_SKIP() << PostgresCluster::reason();
    }
    const std::string url = cluster->freshDatabase();
    server::PostgresConnection connection(url);
    auto shown = connection.run("SHOW statement_timeout", {});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(std::get<std::string>(shown[0][0]),
              std::to_string(server::PostgresConnection::kStatementMs / 1000) + "s");

    server::PostgresConnection quick(url + "?options=-c%20statement_timeout%3D200");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(quick.run("SELECT pg_sleep(5)", {}), server::SqlError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

} // namespace

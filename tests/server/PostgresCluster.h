#pragma once

#include <memory>
#include <string>

// A throwaway PostgreSQL cluster for the tests: initdb into a temporary folder (as the "postgres" user
// when the tests run as root, which PostgreSQL refuses), a server on a free loopback port, removed again
// when the test program ends. Started on first use, once per test program.
class PostgresCluster {
public:
    // The running cluster, or nullptr when PostgreSQL is not installed (reason() then says why).
    // A cluster that is installed but fails to start is a test failure, never a skip.
    static PostgresCluster* get();
    static const std::string& reason();

    // A new, empty database on the cluster, as a connection URL.
    std::string freshDatabase();
    // Stops the cluster (every connection to it broken) and starts it again; false when it did not restart.
    bool restart();

    ~PostgresCluster();

private:
    PostgresCluster() = default;
    bool start(std::string& error);

    std::string bin_;
    std::string folder_;
    std::string runAs_; // "runuser -u postgres -- " when root
    int port_ = 0;
    int databases_ = 0;
};

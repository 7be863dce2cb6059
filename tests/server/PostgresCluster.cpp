/*
 * Creates one PostgreSQL cluster per test program and hands out databases on it. The first get()
 * finds the binaries, runs initdb and starts the server through shell commands; later calls return
 * the same result, even if that is nullptr. Tests then call freshDatabase() for a database of
 * their own. The static pointer in get() owns the cluster, so its destructor runs when the program
 * exits.
 */
#include "PostgresCluster.h"

#include <arpa/inet.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string& missingReason() {
    static std::string reason;
    return reason;
}

// Folders on the usual path come first, then the versioned ones, whose order is unspecified: with
// several versions installed any of them may be used. An empty result means none was found.
std::string findBin() {
    for (const char* candidate : {"/usr/local/bin", "/usr/bin"}) {
        if (fs::exists(fs::path(candidate) / "initdb") && fs::exists(fs::path(candidate) / "pg_ctl")) {
            return candidate;
        }
    }
    // With an error code a missing folder gives an empty loop instead of an exception.
    std::error_code error;
    for (const auto& version : fs::directory_iterator("/usr/lib/postgresql", error)) {
        if (fs::exists(version.path() / "bin/initdb")) {
            return (version.path() / "bin").string();
        }
    }
    return "";
}

int freePort() {
    int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(sock);
    return port;
}

} // namespace

const std::string& PostgresCluster::reason() {
    return missingReason();
}

PostgresCluster* PostgresCluster::get() {
    // The lambda runs once, even with concurrent callers, so a failed start is not retried.
    static std::unique_ptr<PostgresCluster> cluster = [] {
        // The constructor is private, which rules out std::make_unique.
        std::unique_ptr<PostgresCluster> made(new PostgresCluster());
        made->bin_ = findBin();
        if (made->bin_.empty()) {
            missingReason() = "PostgreSQL is not installed (no initdb): PostgreSQL tests skipped";
            return std::unique_ptr<PostgresCluster>();
        }
        std::string error;
        if (!made->start(error)) {
            // Fails the test that asked first; later tests get nullptr and the reason below.
            ADD_FAILURE() << "PostgreSQL is installed but the test cluster did not start: " << error;
            missingReason() = "the test cluster did not start";
            return std::unique_ptr<PostgresCluster>();
        }
        return made;
    }();
    return cluster.get();
}

bool PostgresCluster::start(std::string& error) {
    // mkdtemp replaces the X's in place, so this has to be a writable array.
    char pattern[] = "/tmp/skylarken-pg-XXXXXX";
    if (!::mkdtemp(pattern)) {
        error = "no temporary folder";
        return false;
    }
    folder_ = pattern;
    if (::geteuid() == 0) {
        passwd* user = ::getpwnam("postgres");
        // mkdtemp leaves the folder open to its owner alone, so the postgres user must own it to
        // create the data in it.
        if (!user || ::chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0) {
            error = "running as root without a postgres user to run the cluster as";
            return false;
        }
        runAs_ = "runuser -u postgres -- ";
    }
    port_ = freePort();
    std::string log = folder_ + "/log";
    std::string init = runAs_ + bin_ + "/initdb -D " + folder_ +
                       "/data -A trust -U skylarken -E UTF8 --no-sync > " + log + " 2>&1";
    // -w returns only once the server is ready, and -k puts its socket in the cluster's folder
    // instead of the system's default one. Without fsync a crash could lose data, which doesn't
    // matter for a throwaway cluster.
    std::string run = runAs_ + bin_ + "/pg_ctl -D " + folder_ + "/data -w -l " + folder_ +
                      "/server.log -o \"-c listen_addresses=127.0.0.1 -p " + std::to_string(port_) + " -k " +
                      folder_ + " -c fsync=off -c max_connections=200\" start >> " + log + " 2>&1";
    if (std::system(init.c_str()) != 0 || std::system(run.c_str()) != 0) {
        error = "see " + log + " and " + folder_ + "/server.log";
        return false;
    }
    return true;
}

bool PostgresCluster::restart() {
    // pg_ctl restart reuses the options of the first start, so the port and the URLs already
    // handed out stay the same. Fast mode disconnects clients instead of waiting for them.
    std::string run = runAs_ + bin_ + "/pg_ctl -D " + folder_ + "/data -w -m fast -l " + folder_ +
                      "/server.log restart >> " + folder_ + "/log 2>&1";
    return std::system(run.c_str()) == 0;
}

PostgresCluster::~PostgresCluster() {
    std::string stop = runAs_ + bin_ + "/pg_ctl -D " + folder_ + "/data -m immediate stop > /dev/null 2>&1";
    // If there was no server to stop, the folder stays, and with it the logs that the start error
    // names.
    if (std::system(stop.c_str()) == 0) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
}

std::string PostgresCluster::freshDatabase() {
    std::string base = "postgresql://skylarken@127.0.0.1:" + std::to_string(port_) + "/";
    // The process id and a counter make the name unique: process 4711 gets test_4711_1, then
    // test_4711_2.
    std::string name = "test_" + std::to_string(::getpid()) + "_" + std::to_string(++databases_);
    // CREATE DATABASE needs a connection to an existing database, and initdb always makes
    // "postgres".
    PGconn* admin = PQconnectdb((base + "postgres").c_str());
    PGresult* result = PQexec(admin, ("CREATE DATABASE " + name).c_str());
    EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(admin);
    PQclear(result);
    PQfinish(admin);
    return base + name;
}

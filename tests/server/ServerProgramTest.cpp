// The program itself, as ./run play, the scenarios and a deployment start it.
#include "PostgresCluster.h"
#include "ServerProcess.h"
#include "TestStores.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class ServerProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = TestStores::freshFolder("skylarken-program");
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string log() const { return (folder_ / "server.log").string(); }

    fs::path folder_;
};

TEST_F(ServerProgramTest, ServesLogsAndStopsCleanlyOnSigterm) {
    for (int signal : {SIGTERM, SIGINT}) {
        ServerProcess server({"--listen", "127.0.0.1:0", "--data-dir", (folder_ / "data").string()}, log());
        ASSERT_GT(server.port(), 0) << server.firstLine();
        httplib::Client client("127.0.0.1", server.port());
        auto reply = client.Post("/quillnest/setusernews.php?id=al&game=g&name=secret&level=5&hero=3&tollgate=2"
                                 "&score=17&isWin=1",
                                 "", "text/plain");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(client.Get("/missing")->status, 404);
        int status = server.stop(signal);
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << signal;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_TRUE(fs::exists(folder_ / "data/skylarken-server.db"));
    std::ifstream in(log());
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(std::regex_search(all, std::regex("(^|\n)POST /quillnest/setusernews.php 200 [0-9]+\n"))) << all;
    EXPECT_TRUE(std::regex_search(all, std::regex("(^|\n)GET /missing 404 [0-9]+\n"))) << all;
    EXPECT_EQ(all.find("secret"), std::string::npos); // the query holds names: never logged
}

TEST_F(ServerProgramTest, RefusesBadFlagsAndMissingData) {
    struct Row {
        std::vector<std::string> args;
        int status;
    };
    const Row rows[] = {
        {{"--listen", "127.0.0.1"}, 2},
        {{"--listen", "127.0.0.1:99999"}, 2},
        {{"--bogus", "1"}, 2},
        {{"--listen"}, 2},
        {{"--listen", "127.0.0.1:0", "--npcs", "/nonexistent.json"}, 1},
        {{"--listen", "127.0.0.1:0", "--db", "postgresql://nobody@127.0.0.1:1/none"}, 1},
    };
    for (const auto& row : rows) {
        ServerProcess server(row.args, log());
        EXPECT_EQ(server.port(), -1);
        int status = server.stop(0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), row.status) << row.args[0];
    }
}

} // namespace

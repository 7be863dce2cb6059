#pragma once

#include "Database.h"
#include "GameEndpoints.h"
#include "GameServer.h"
#include "GameStore.h"
#include "HostEndpoints.h"
#include "NameFilter.h"
#include "NpcTable.h"

#include <httplib.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

// The server in this process on a free loopback port, over the store at url, with the shipped NPC table
// and word list, game and host endpoints. Stopped and joined on destruction.
class TestServer {
public:
    struct Reply {
        int status = 0; // 0: no reply
        nlohmann::json body;
        std::string text;
        httplib::Headers headers;
    };

    explicit TestServer(const std::string& url, const std::string& appKey = "");
    ~TestServer();

    // POST (or GET) of pathAndQuery with an empty body.
    Reply post(const std::string& pathAndQuery);
    Reply get(const std::string& pathAndQuery);
    Reply get(const std::string& pathAndQuery, const httplib::Headers& headers);
    int port() const { return port_; }
    server::GameStore& store() { return *store_; }

private:
    Reply read(const httplib::Result& result);

    std::unique_ptr<server::Database> database_;
    std::unique_ptr<server::GameStore> store_;
    server::NpcTable npcs_;
    server::NameFilter filter_;
    server::GameServer http_;
    std::unique_ptr<server::GameEndpoints> game_;
    std::unique_ptr<server::HostEndpoints> host_;
    int port_ = -1;
    std::thread thread_;
    std::unique_ptr<httplib::Client> client_;
};

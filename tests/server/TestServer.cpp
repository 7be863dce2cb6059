/*
 * Builds the store, the endpoints and the HTTP server in the constructor, runs the server on its
 * own thread and talks to it through one client. The post and get methods hand their results to
 * read, which turns them into a Reply.
 */
#include "TestServer.h"

#include <gtest/gtest.h>

TestServer::TestServer(const std::string& url, const std::string& appKey)
    : database_(server::Database::open(url, "")),
      store_(std::make_unique<server::GameStore>(*database_, server::GameStore::systemNow)),
      npcs_(server::NpcTable::load(SKYLARKEN_SOURCE_DIR "/server/data/npcs.json")),
      filter_(server::NameFilter::load(SKYLARKEN_SOURCE_DIR "/server/data/words.txt")) {
    game_ = std::make_unique<server::GameEndpoints>(*store_, npcs_, filter_, appKey);
    game_->install(http_);
    host_ = std::make_unique<server::HostEndpoints>(*store_);
    host_->install(http_);
    // Port 0 lets the system pick a free one; it must be known before the client below is made.
    port_ = http_.bind("127.0.0.1", 0);
    EXPECT_GT(port_, 0);
    thread_ = std::thread([this] { http_.run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client_->set_read_timeout(10, 0);
}

TestServer::~TestServer() {
    client_.reset();
    http_.stop();
    // Destroying a std::thread that is still joinable ends the program, so run() has to return and
    // be joined here.
    thread_.join();
}

TestServer::Reply TestServer::read(const httplib::Result& result) {
    Reply reply;
    if (!result) {
        return reply;
    }
    reply.status = result->status;
    reply.text = result->body;
    reply.headers = result->headers;
    // With exceptions off, a body that is not JSON gives a discarded value instead of throwing.
    reply.body = nlohmann::json::parse(result->body, nullptr, false);
    return reply;
}

TestServer::Reply TestServer::post(const std::string& pathAndQuery) {
    return read(client_->Post(pathAndQuery.c_str(), "", "application/x-www-form-urlencoded"));
}

TestServer::Reply TestServer::get(const std::string& pathAndQuery) {
    return read(client_->Get(pathAndQuery.c_str()));
}
TestServer::Reply TestServer::get(const std::string& pathAndQuery, const httplib::Headers& headers) {
    return read(client_->Get(pathAndQuery.c_str(), headers));
}

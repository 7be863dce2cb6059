/*
 * Accepts connections, reads requests, finds the route for each and writes its answer, logging and
 * counting on the way. accept() starts one serve() coroutine per connection on a strand of its
 * own, so a connection's state needs no lock although several threads run the I/O. The work of a
 * blocking route moves to the handler pool and returns to that strand for the reply. Routes are
 * read without a lock, so route(), page() and files() must be called before run(). The mutex
 * guards the two run flags and the set of connections, through which stop() reaches them.
 */
#include "GameServer.h"

#include "RequestLog.h"
#include "RequestParams.h"
#include "ServerMetrics.h"
#include "WebRoot.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/url/pct_string_view.hpp>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

namespace server {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Request = http::request<http::string_body>;
// With this token an operation's error comes back as the first element of a tuple and not as an
// exception, so a lost client is an ordinary branch in the coroutines.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

// Enough to keep every core busy with parsing and writing; the handlers wait on the store elsewhere.
const int kIoThreads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
// Handlers wait on the store: as many at once as the store is worth asking in parallel.
constexpr int kHandlerThreads = 16;

// A reply ready to send. message hides the body type, so text, empty and file bodies take one
// path; the status is kept beside it for the log and the metrics.
struct Answer {
    http::message_generator message;
    int status;
};

template <typename Body> Answer answer(http::response<Body>&& response) {
    // Read before the move below empties the response.
    int status = static_cast<int>(response.result_int());
    return {http::message_generator(std::move(response)), status};
}

http::response<http::string_body> textReply(const Request& request, int status, const char* type,
                                            std::string body) {
    http::response<http::string_body> response(static_cast<http::status>(status), request.version());
    response.set(http::field::content_type, type);
    response.set("X-Content-Type-Options", "nosniff");
    // Copied from the request so that the header agrees with what serve() does after the reply.
    response.keep_alive(request.keep_alive());
    response.body() = std::move(body);
    // Derives Content-Length from the body, so it must come after the body is set.
    response.prepare_payload();
    return response;
}

// dump() throws on text that is not valid UTF-8. Routes build their result inside a try block,
// where that ends as a 500.
http::response<http::string_body> jsonReply(const Request& request, int status, const nlohmann::json& body) {
    auto response = textReply(request, status, "application/json; charset=utf-8", body.dump());
    response.set(http::field::cache_control, "no-store");
    return response;
}

Answer error(const Request& request, int status, const char* message) {
    return answer(jsonReply(request, status, {{"error", message}}));
}

// What a handler sees of a request: its query's parameters and its headers.
RequestParams paramsOf(const Request& request, std::string_view query) {
    RequestParams::Pairs headers;
    for (const auto& field : request) {
        headers.emplace_back(field.name_string(), field.value());
    }
    // Only the query is parsed; a POST body is read off the connection but gives no parameters.
    return RequestParams::parse(query, std::move(headers));
}

// The path of a target without its query, and the query. A fragment, which some clients send, is no part
// of either.
std::pair<std::string_view, std::string_view> split(std::string_view target) {
    // The fragment goes first, so a '?' inside it starts no query: "/a?x=1#f" gives "/a" and
    // "x=1", while "/a#f?x=1" gives "/a" and an empty query. The results are views and last only
    // as long as the request's text.
    target = target.substr(0, target.find('#'));
    auto mark = target.find('?');
    if (mark == std::string_view::npos) {
        return {target, {}};
    }
    return {target.substr(0, mark), target.substr(mark + 1)};
}

// One accepted connection; its coroutine, timer handlers and stop() meet on its strand.
struct Connection {
    explicit Connection(tcp::socket socket) : stream(std::move(socket)), timer(stream.get_executor()) {}
    // Declared before timer, which takes its executor from it: members are initialised in this
    // order, and the shared executor puts the timer's handlers on the same strand.
    beast::tcp_stream stream;
    asio::steady_timer timer;
    bool reading = false;  // waiting for (more of) a request: a deadline or stop() may cut it short
    bool timedOut = false; // the deadline cut it short
};

} // namespace

struct GameServer::Impl {
    struct Route {
        std::string label; // the route as /metrics names it
        // True sends answer to the handler pool. False runs it on the I/O thread, so it must not
        // wait for anything.
        bool blocking = true;
        std::function<Answer(const Request&, std::string_view path, std::string_view query)> answer;
    };

    asio::io_context io{kIoThreads};
    asio::strand<asio::io_context::executor_type> acceptStrand = asio::make_strand(io);
    tcp::acceptor acceptor{acceptStrand};
    asio::thread_pool handlers{kHandlerThreads};
    // Requests handed to the pool that no pool thread has started yet. It rises on I/O threads and
    // falls on handler threads, hence atomic.
    std::atomic<std::size_t> waiting{0};
    // std::less<> lets find() look up a string_view without building a string.
    std::map<std::string, Route, std::less<>> exact;
    // Searched in order of registration and the first match wins, so a longer prefix must be added
    // before a shorter one that covers it.
    std::vector<std::pair<std::string, Route>> prefixes;
    RequestLog log{stderr};
    ServerMetrics metrics;

    std::mutex mutex;
    // Neither flag is ever cleared, so a stopped server cannot be run again.
    bool running = false;
    bool stopping = false;
    std::unordered_set<std::shared_ptr<Connection>> connections;

    // Handlers still running may use log, which is declared after the pool and so destroyed before
    // it. Joining here waits for them while all members are alive.
    ~Impl() { handlers.join(); }

    // Exact paths win over prefixes. A prefix "/web/" matches "/web/a.css" and also "/web", which
    // files() redirects, but not "/website". Null means no route, which serve() answers with 404.
    const Route* find(std::string_view path) const {
        if (auto found = exact.find(path); found != exact.end()) {
            return &found->second;
        }
        for (const auto& [prefix, route] : prefixes) {
            if (path.starts_with(prefix) || path == std::string_view(prefix).substr(0, prefix.size() - 1)) {
                return &route;
            }
        }
        return nullptr;
    }

    bool isStopping() {
        std::lock_guard lock(mutex);
        return stopping;
    }

    asio::awaitable<void> accept() {
        for (;;) {
            // Passed to async_accept so that the new socket is bound to this strand from the
            // start; its stream, its timer and serve() then share it.
            auto strand = asio::make_strand(io);
            // No structured bindings in these coroutines: GCC 12 loses them across a suspension.
            auto accepted = co_await acceptor.async_accept(strand, kTuple);
            beast::error_code failure = std::get<0>(accepted);
            tcp::socket socket = std::move(std::get<1>(accepted));
            if (failure) {
                // stop() closes the acceptor, which makes the pending accept fail and ends this
                // loop. If it is still open, the failure may pass and accepting goes on.
                if (!acceptor.is_open()) {
                    co_return;
                }
                // Out of descriptors or the like: wait a little instead of spinning.
                asio::steady_timer pause(acceptStrand, std::chrono::milliseconds(50));
                co_await pause.async_wait(kTuple);
                continue;
            }
            // open() counts from opened() below to closed() at the end of serve(), so room returns
            // as connections end.
            if (metrics.open() >= kMaxConnections) {
                metrics.refused();
                continue; // the socket closes here
            }
            // Headers and body may go out in two writes; without this a client's delayed ACK holds a reply.
            socket.set_option(tcp::no_delay(true), failure);
            auto connection = std::make_shared<Connection>(std::move(socket));
            {
                std::lock_guard lock(mutex);
                // The test and the insertion share one lock with stop(): either stop() finds this
                // connection in the set, or stopping is seen here and the socket is dropped.
                // Otherwise one could slip in between and not be woken.
                if (stopping) {
                    co_return;
                }
                connections.insert(connection);
            }
            metrics.opened();
            asio::co_spawn(strand, serve(connection), asio::detached);
        }
    }

    // Until deadline, a read of connection may go on; then it is cancelled and marked timed out.
    static void arm(const std::shared_ptr<Connection>& connection, Clock::time_point deadline) {
        connection->reading = true;
        connection->timedOut = false;
        connection->timer.expires_at(deadline);
        // The weak pointer keeps a pending wait from holding a finished connection in memory. A
        // wait that has already expired can no longer be cancelled, so its handler tests reading
        // and does nothing if that is false when it runs.
        connection->timer.async_wait([weak = std::weak_ptr(connection)](beast::error_code failure) {
            auto alive = weak.lock();
            if (!failure && alive && alive->reading) {
                alive->timedOut = true;
                // The pending read now fails as merely cancelled, just as it does after stop();
                // timedOut tells serve() which of the two it was.
                alive->stream.socket().cancel();
            }
        });
    }

    // Must follow once the read is over, whether it worked or not, so that neither the deadline
    // nor stop() cuts into the handler or the reply.
    static void disarm(const std::shared_ptr<Connection>& connection) {
        connection->reading = false;
        connection->timer.cancel();
    }

    // The metrics take the route's label and not the path, so unknown paths share one entry; the
    // log takes the path itself. A request of 1.5 ms counts as 0.0015 seconds in the metrics and
    // is logged as 1500.
    void record(std::string_view method, std::string_view path, const std::string& route, int status,
                Clock::time_point start) {
        auto elapsed = Clock::now() - start;
        metrics.request(route, status, std::chrono::duration<double>(elapsed).count());
        log.write(std::string(method) + " " + std::string(path) + " " + std::to_string(status) + " " +
                  std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
    }

    // One turn of the loop is one request: wait, read, answer, write, record. Each break leads to
    // the cleanup at the end, which takes the connection out of the set and the count.
    asio::awaitable<void> serve(std::shared_ptr<Connection> connection) {
        const auto opened = Clock::now();
        // Lives across turns because it may already hold the start of the next request when a
        // client sends several without waiting.
        beast::flat_buffer buffer;
        for (bool first = true;; first = false) {
            // The first request is timed from the connection's start, later ones from when their
            // first bytes are seen: a client that sends again at second 23 has until second 33.
            Clock::time_point deadline = opened + kRequestTime;
            if (!first) {
                // Waits for data without reading it, which keeps idle time apart from request
                // time. Bytes already in the buffer belong to the next request, and the socket
                // might not turn readable again, so the wait is then skipped.
                if (buffer.size() == 0) {
                    arm(connection, Clock::now() + kIdleTime);
                    auto waited =
                        co_await connection->stream.socket().async_wait(tcp::socket::wait_read, kTuple);
                    disarm(connection);
                    if (std::get<0>(waited)) {
                        break;
                    }
                }
                deadline = Clock::now() + kRequestTime;
            }
            // Needed on the first turn too: a stop() that came before the first read found reading
            // false and cancelled nothing.
            if (isStopping()) {
                break;
            }
            // A parser takes one message only, so each request gets a new one, with its limits set
            // before reading starts.
            http::request_parser<http::string_body> parser;
            parser.header_limit(kMaxHeader);
            parser.body_limit(kMaxBody);
            metrics.enter(ServerMetrics::State::Reading);
            arm(connection, deadline);
            beast::error_code failure =
                std::get<0>(co_await http::async_read_header(connection->stream, buffer, parser, kTuple));
            if (!failure && !parser.is_done()) {
                // Such a client may hold its body back until it sees this interim reply, which is
                // why the header is read on its own first. The deadline armed above covers this
                // write as well.
                if (beast::iequals(parser.get()[http::field::expect], "100-continue")) {
                    http::response<http::empty_body> proceed(http::status::continue_, parser.get().version());
                    failure = std::get<0>(co_await http::async_write(connection->stream, proceed, kTuple));
                }
                if (!failure) {
                    failure =
                        std::get<0>(co_await http::async_read(connection->stream, buffer, parser, kTuple));
                }
            }
            disarm(connection);
            metrics.leave(ServerMetrics::State::Reading);
            // Taken after the read, so a slow upload does not count towards the logged time;
            // writing the reply does.
            const auto start = Clock::now();
            if (failure) {
                // The limits are tested first, then the deadline. What remains in the HTTP
                // library's own error category is malformed input, 400, apart from the two codes
                // for a peer that closed. Socket errors and a read cancelled by stop() end as 0,
                // meaning no reply.
                int status = failure == http::error::header_limit ? 431
                             : failure == http::error::body_limit ? 413
                             : connection->timedOut               ? 408
                             : failure.category() ==
                                         beast::http::make_error_code(http::error::bad_target).category() &&
                                     failure != http::error::end_of_stream &&
                                     failure != http::error::partial_message
                                 ? 400
                                 : 0;
                // A deadline before the first byte of a request, or a client that went away: nothing to
                // answer.
                if (status != 0 && (status != 408 || parser.got_some())) {
                    // The parser may hold no usable request, so a blank one gives the reply its
                    // version and announces that the connection closes.
                    Request request;
                    request.version(11);
                    request.keep_alive(false);
                    // The sizes in these texts are written by hand and must change along with
                    // kMaxHeader and kMaxBody.
                    const char* message = status == 431   ? "request headers over 8 KiB"
                                          : status == 413 ? "request body over 64 KiB"
                                          : status == 408 ? "request not received in time"
                                                          : "bad request";
                    auto reply = jsonReply(request, status, {{"error", message}});
                    connection->stream.expires_after(kRequestTime);
                    co_await http::async_write(connection->stream, reply, kTuple);
                    // Method and target can be relied on only once the header is complete; until
                    // then a dash is logged for each.
                    bool known = parser.is_header_done();
                    record(known ? std::string_view(parser.get().method_string()) : "-",
                           known ? split(parser.get().target()).first : "-", "unmatched", status, start);
                }
                break;
            }
            // Refers into the parser, and path and query are views into its target, so none of
            // them may be used beyond this turn of the loop.
            Request& request = parser.get();
            const auto target = split(request.target());
            const std::string_view path = target.first;
            const std::string_view query = target.second;
            metrics.enter(ServerMetrics::State::Handling);
            const Route* route = find(path);
            std::optional<Answer> reply;
            if (!route) {
                reply = error(request, 404, "unknown path");
            } else if (!route->blocking) {
                reply = route->answer(request, path, query);
            } else {
                ++waiting;
                // The lambda can capture by reference because serve() stays suspended here, its
                // locals in place, until the pool has finished. It then resumes on its own strand;
                // meanwhile the I/O thread serves other connections.
                reply = co_await asio::co_spawn(
                    handlers,
                    [&]() -> asio::awaitable<std::optional<Answer>> {
                        --waiting;
                        co_return route->answer(request, path, query);
                    },
                    asio::use_awaitable);
            }
            metrics.leave(ServerMetrics::State::Handling);
            const bool keep = request.keep_alive();
            metrics.enter(ServerMetrics::State::Writing);
            connection->stream.expires_after(kRequestTime);
            beast::error_code written = std::get<0>(
                co_await beast::async_write(connection->stream, std::move(reply->message), kTuple));
            // The stream's timeout would apply to reads too, and those are timed by arm(), so it
            // is on only while a reply is written.
            connection->stream.expires_never();
            metrics.leave(ServerMetrics::State::Writing);
            record(request.method_string(), path, route ? route->label : "unmatched", reply->status, start);
            // After a failed write the client may hold half a reply, so the connection ends even
            // if it was to be kept alive.
            if (written || !keep) {
                break;
            }
        }
        beast::error_code ignored;
        // Tells the client that nothing more follows. An error is of no interest, since the peer
        // may be gone already.
        connection->stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        connection->stream.close();
        {
            std::lock_guard lock(mutex);
            connections.erase(connection);
        }
        metrics.closed();
    }
};

GameServer::GameServer() : impl_(std::make_unique<Impl>()) {
    Impl::Route metrics;
    metrics.label = "/metrics";
    metrics.blocking = false;
    // A plain pointer is enough: the route is stored inside Impl and cannot outlast it. As the
    // route does not block, it still answers when all handler threads are taken.
    metrics.answer = [impl = impl_.get()](const Request& request, std::string_view, std::string_view) {
        ServerMetrics::Queues queues{impl->waiting, impl->log.queued(), impl->log.dropped()};
        auto response =
            textReply(request, 200, "text/plain; version=0.0.4; charset=utf-8", impl->metrics.render(queues));
        response.set(http::field::cache_control, "no-store");
        return answer(std::move(response));
    };
    impl_->exact.emplace("/metrics", std::move(metrics));
}

// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares it.
GameServer::~GameServer() = default;

void GameServer::route(const std::string& path, Handler handler) {
    Impl::Route route;
    route.label = path;
    route.answer = [handler = std::move(handler), log = &impl_->log](
                       const Request& request, std::string_view target, std::string_view query) {
        if (request.method() != http::verb::get && request.method() != http::verb::post) {
            return error(request, 405, "GET or POST only");
        }
        try {
            return answer(jsonReply(request, 200, handler(paramsOf(request, query))));
        } catch (const RequestError& failure) {
            // The text of a RequestError is meant for the client and goes out under its own
            // status.
            return answer(jsonReply(request, failure.status(), {{"error", failure.what()}}));
        } catch (const std::exception& failure) {
            // The details go to the log only; the client gets a general message.
            log->write("ERROR " + std::string(target) + ": " + failure.what());
            return error(request, 500, "internal error");
        }
    };
    // A path registered twice keeps the later handler.
    impl_->exact.insert_or_assign(path, std::move(route));
}

// Wraps render as route() wraps a handler, but sends HTML. HEAD is refused as well, and errors
// still go out as JSON, without the page policy.
void GameServer::page(const std::string& path, Page render) {
    Impl::Route route;
    route.label = path;
    route.answer = [render = std::move(render), log = &impl_->log](
                       const Request& request, std::string_view target, std::string_view query) {
        if (request.method() != http::verb::get) {
            return error(request, 405, "GET only");
        }
        try {
            auto response =
                textReply(request, 200, "text/html; charset=utf-8", render(paramsOf(request, query)));
            response.set("Content-Security-Policy", kPagePolicy);
            return answer(std::move(response));
        } catch (const RequestError& failure) {
            return answer(jsonReply(request, failure.status(), {{"error", failure.what()}}));
        } catch (const std::exception& failure) {
            log->write("ERROR " + std::string(target) + ": " + failure.what());
            return error(request, 500, "internal error");
        }
    };
    impl_->exact.insert_or_assign(path, std::move(route));
}

void GameServer::files(const std::string& prefix, std::shared_ptr<WebRoot> root, std::string htmlPolicy) {
    Impl::Route route;
    route.label = prefix;
    route.answer = [prefix, root = std::move(root), htmlPolicy = std::move(htmlPolicy)](
                       const Request& request, std::string_view path, std::string_view query) -> Answer {
        if (request.method() != http::verb::get && request.method() != http::verb::head) {
            return error(request, 405, "GET or HEAD only");
        }
        // Of the paths find() sends here, only the prefix without its slash fails this test. The
        // query is kept, so "/web?x=1" moves to "/web/?x=1"; relative links in a page need the
        // slash to resolve below the prefix.
        if (!path.starts_with(prefix)) {
            http::response<http::empty_body> moved(http::status::moved_permanently, request.version());
            moved.set(http::field::location, prefix + (query.empty() ? "" : "?" + std::string(query)));
            moved.keep_alive(request.keep_alive());
            moved.prepare_payload();
            return answer(std::move(moved));
        }
        // Checks the escapes before anything is decoded: "%zz" ends here as a 400.
        auto encoded = boost::urls::make_pct_string_view(path.substr(prefix.size()));
        if (!encoded) {
            return error(request, 400, "bad path");
        }
        auto file =
            root->open(encoded->decode(), WebRoot::acceptsGzip(request[http::field::accept_encoding]));
        if (!file) {
            return error(request, 404, "unknown path");
        }
        beast::file_posix handle;
        // handle owns the descriptor from here on and closes it on the early returns below; taken
        // over any later, it would leak on a 304 or a HEAD.
        handle.native_handle(file->fd);
        // Shared by the 304, HEAD and full replies. no-cache lets a browser keep the file but
        // makes it ask each time, which the ETag can settle without a body. Vary is there because
        // one URL may be sent plain or gzipped.
        auto headers = [&](auto& response) {
            response.set(http::field::etag, file->etag);
            response.set(http::field::cache_control, "no-cache");
            response.set(http::field::vary, "Accept-Encoding");
            response.set("X-Content-Type-Options", "nosniff");
            if (file->contentType.starts_with("text/html")) {
                response.set("Content-Security-Policy", htmlPolicy);
            }
            response.keep_alive(request.keep_alive());
        };
        // Comes before the HEAD and GET branches, so both get a 304 when the client's copy is
        // current.
        if (WebRoot::matches(request[http::field::if_none_match], file->etag)) {
            http::response<http::empty_body> unchanged(http::status::not_modified, request.version());
            headers(unchanged);
            return answer(std::move(unchanged));
        }
        if (request.method() == http::verb::head) {
            http::response<http::empty_body> head(http::status::ok, request.version());
            headers(head);
            head.set(http::field::content_type, file->contentType);
            // Set by hand, since the empty body cannot supply the length a GET would send.
            head.content_length(file->size);
            return answer(std::move(head));
        }
        http::response<http::file_body> response(http::status::ok, request.version());
        headers(response);
        response.set(http::field::content_type, file->contentType);
        if (file->gzip) {
            response.set(http::field::content_encoding, "gzip");
        }
        beast::error_code failure;
        // The body takes over the descriptor and learns the file's size, from which
        // prepare_payload() below sets the length.
        response.body().reset(std::move(handle), failure);
        if (failure) {
            return error(request, 500, "internal error");
        }
        response.prepare_payload();
        return answer(std::move(response));
    };
    // Unlike an exact path, a repeated prefix is not replaced: the earlier entry stays in force.
    impl_->prefixes.emplace_back(prefix, std::move(route));
}

int GameServer::bind(const std::string& host, int port) {
    try {
        tcp::resolver resolver(impl_->io);
        // numeric_service takes the port as a number, with no lookup of service names. Only the
        // first address found is used.
        auto endpoint =
            resolver.resolve(host, std::to_string(port), tcp::resolver::numeric_service)->endpoint();
        impl_->acceptor.open(endpoint.protocol());
        // Has to precede bind(). It lets a restarted server take the port while connections of the
        // previous run still linger.
        impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
        impl_->acceptor.bind(endpoint);
        impl_->acceptor.listen(asio::socket_base::max_listen_connections);
        // With port 0 the system picks the port, so it is read back from the socket.
        return impl_->acceptor.local_endpoint().port();
    } catch (const std::exception&) {
        return -1;
    }
}

void GameServer::run() {
    {
        std::lock_guard lock(impl_->mutex);
        // Decided under the lock that stop() takes: either stop() came first and nothing starts,
        // or it will find running set and wake what is there.
        if (impl_->stopping) {
            return;
        }
        impl_->running = true;
    }
    asio::co_spawn(impl_->acceptStrand, impl_->accept(), asio::detached);
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread serves too: for four threads, three are added.
    for (int i = 1; i < kIoThreads; ++i) {
        threads.emplace_back([this] { impl_->io.run(); });
    }
    // Returns when no work is left, once accept() and every serve() have ended. Nothing halts io
    // by force, which is what lets requests in flight finish.
    impl_->io.run();
    for (auto& thread : threads) {
        thread.join();
    }
}

void GameServer::stop() {
    // Held for the whole call, so serve() cannot erase from the set while the loop below walks it.
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
    if (!impl_->running) {
        return;
    }
    // The acceptor must not be used from two threads at once, so closing it is left to its strand.
    // If accept() has not begun by then, its first attempt fails on the closed acceptor and it
    // ends.
    asio::post(impl_->acceptStrand, [impl = impl_.get()] {
        beast::error_code ignored;
        impl->acceptor.close(ignored);
    });
    // Connections waiting for a request stop waiting; those in a handler or a reply finish it first.
    for (const auto& connection : impl_->connections) {
        // The copied pointer keeps the connection alive until this runs. reading is tested on the
        // strand, where serve() cannot change it at the same moment.
        asio::post(connection->stream.get_executor(), [connection] {
            if (connection->reading) {
                connection->stream.socket().cancel();
            }
        });
    }
}

} // namespace server

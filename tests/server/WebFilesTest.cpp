// The web build's files at /play/, as the program serves them with --web-root.
#include "RawClient.h"
#include "ServerProcess.h"
#include "TestStores.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Makes the parent folders first, so a path such as sub/inner.HTML works at once. An existing file
// is replaced, and the temporary stream closes at the end of the statement, so the content is
// written out before the next request asks for it.
void write(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

// Gives each test its own web root, with a server process over it and a client. The files cover
// the content types, a gzip sibling, an upper-case extension, a dot-file, and links that stay
// inside the root or lead out of it.
class WebFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = TestStores::freshFolder("skylarken-web");
        root_ = folder_ / "web";
        write(root_ / "index.html", "<!DOCTYPE html><title>game</title>");
        write(root_ / "app.js", "console.log('plain');");
        // Only the first two bytes are gzip's signature; the rest is plain text that no decoder
        // could unpack. The tests compare these 17 bytes as they are, so the server has to send
        // the file untouched.
        write(root_ / "app.js.gz", std::string("\x1f\x8b gzip of app.js", 17));
        // The length is given because the content starts with a zero byte: taken as a C string it
        // would be empty.
        write(root_ / "app.wasm", std::string("\0asm\1\0\0\0", 8));
        write(root_ / "strings.json", "{}");
        write(root_ / "page.css", "body{}");
        write(root_ / "icon.png", "\x89PNG");
        write(root_ / "pack.res", "pack");
        write(root_ / "sub/inner.HTML", "<p>inner</p>");
        write(root_ / ".secret", "dot-file");
        // Lies beside the root, not in it. Its text is what the path test looks for in replies
        // that must not carry it.
        write(folder_ / "outside.txt", "outside the root");
        fs::create_symlink(folder_ / "outside.txt", root_ / "out.txt");
        fs::create_symlink(root_ / "app.js", root_ / "alias.js");
        server_ = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--listen", "127.0.0.1:0", "--data-dir", (folder_ / "data").string(),
                                     "--web-root", root_.string()},
            (folder_ / "server.log").string());
        // A fatal failure here skips the test's body, but TearDown still runs, with client_ still
        // null.
        ASSERT_GT(server_->port(), 0) << server_->firstLine() << server_->log();
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
        // Keeps the client from unpacking gzip replies, so that a test sees the bytes that were
        // sent.
        client_->set_decompress(false);
    }
    void TearDown() override {
        // The client goes before the server it is connected to, and the folder last, as the
        // server's data and log are in it.
        client_.reset();
        server_.reset();
        fs::remove_all(folder_);
    }

    httplib::Result get(const std::string& path, const httplib::Headers& headers = {}) {
        return client_->Get(path.c_str(), headers);
    }

    fs::path folder_;
    fs::path root_;
    std::unique_ptr<ServerProcess> server_;
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(WebFilesTest, FilesComeWithTheirTypesAndThePageWithItsPolicy) {
    struct Row {
        const char* path;
        const char* type;
        const char* body;
    };
    // The folder itself answers with index.html, the .HTML row shows that the extension's case
    // does not matter, and .res stands for an extension that gets the general binary type.
    const Row rows[] = {
        {"/play/", "text/html; charset=utf-8", "<!DOCTYPE html><title>game</title>"},
        {"/play/index.html", "text/html; charset=utf-8", "<!DOCTYPE html><title>game</title>"},
        {"/play/sub/inner.HTML", "text/html; charset=utf-8", "<p>inner</p>"},
        {"/play/app.js", "text/javascript", "console.log('plain');"},
        {"/play/alias.js", "text/javascript", "console.log('plain');"}, // a symlink that stays inside
        {"/play/strings.json", "application/json", "{}"},
        {"/play/page.css", "text/css", "body{}"},
        {"/play/icon.png", "image/png", "\x89PNG"},
        {"/play/pack.res", "application/octet-stream", "pack"},
    };
    for (const auto& row : rows) {
        auto reply = get(row.path);
        ASSERT_TRUE(reply) << row.path;
        EXPECT_EQ(reply->status, 200) << row.path;
        EXPECT_EQ(reply->get_header_value("Content-Type"), row.type) << row.path;
        EXPECT_EQ(reply->body, row.body) << row.path;
        EXPECT_EQ(reply->get_header_value("Cache-Control"), "no-cache") << row.path;
        EXPECT_EQ(reply->get_header_value("X-Content-Type-Options"), "nosniff") << row.path;
        const std::string policy = reply->get_header_value("Content-Security-Policy");
        // The policy is checked on the HTML rows only; for the others the test leaves it open.
        if (std::string(row.type).starts_with("text/html")) {
            EXPECT_NE(policy.find("script-src 'self' 'wasm-unsafe-eval'"), std::string::npos) << policy;
            EXPECT_NE(policy.find("default-src 'self'"), std::string::npos) << policy;
        }
    }
    auto wasm = get("/play/app.wasm");
    ASSERT_TRUE(wasm);
    EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
    // Compared with a string of explicit length, so the zero bytes count too.
    EXPECT_EQ(wasm->body, std::string("\0asm\1\0\0\0", 8));

    // The bare prefix goes to the folder, with the page's parameters.
    auto moved = get("/play?seed=5&lang=en");
    ASSERT_TRUE(moved);
    // The client does not follow redirects unless told to, so the 301 itself is seen here.
    EXPECT_EQ(moved->status, 301);
    EXPECT_EQ(moved->get_header_value("Location"), "/play/?seed=5&lang=en");
    auto head = client_->Head("/play/app.js");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    // The length of console.log('plain'); is 21 bytes: HEAD announces the size that GET would
    // send, but sends no body.
    EXPECT_EQ(head->get_header_value("Content-Length"), "21");
    EXPECT_TRUE(head->body.empty());
}

TEST_F(WebFilesTest, GzipGoesOnlyToClientsThatTakeIt) {
    const std::string gzip("\x1f\x8b gzip of app.js", 17);
    struct Row {
        const char* acceptEncoding; // nullptr: none sent
        bool gzip;
    };
    // A quality of 0 refuses a coding and any higher one accepts it, even when another is listed
    // first. The star stands for codings not named, so "br, *" takes gzip, while in "*,
    // gzip;q=0.000" the entry that names gzip wins over the star.
    const Row rows[] = {
        {nullptr, false},    {"gzip", true},         {"deflate, gzip;q=0.5", true},
        {"br, *", true},     {"gzip;q=0", false},    {"*, gzip;q=0.000", false},
        {"identity", false}, {"deflate, br", false},
    };
    std::string plainTag, gzipTag;
    for (const auto& row : rows) {
        httplib::Headers headers;
        if (row.acceptEncoding) {
            headers.emplace("Accept-Encoding", row.acceptEncoding);
        }
        auto reply = get("/play/app.js", headers);
        ASSERT_TRUE(reply);
        const char* what = row.acceptEncoding ? row.acceptEncoding : "(none)";
        EXPECT_EQ(reply->status, 200) << what;
        EXPECT_EQ(reply->body, row.gzip ? gzip : "console.log('plain');") << what;
        // A missing header reads as an empty string, so the plain rows expect no Content-Encoding
        // at all.
        EXPECT_EQ(reply->get_header_value("Content-Encoding"), row.gzip ? "gzip" : "") << what;
        EXPECT_EQ(reply->get_header_value("Content-Type"), "text/javascript") << what;
        // Expected on the plain replies as well: a cache that stored one must know that another
        // Accept-Encoding can get a different body.
        EXPECT_EQ(reply->get_header_value("Vary"), "Accept-Encoding") << what;
        (row.gzip ? gzipTag : plainTag) = reply->get_header_value("ETag");
    }
    // Each row overwrites the tag of its kind, so these come from the last rows: "deflate, br" for
    // the plain file and "br, *" for the gzip one.
    EXPECT_FALSE(plainTag.empty());
    EXPECT_NE(plainTag, gzipTag); // each representation its own tag
    // No NAME.gz: the plain file, however much gzip is welcome.
    auto page = get("/play/index.html", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->get_header_value("Content-Encoding"), "");
    EXPECT_EQ(page->body, "<!DOCTYPE html><title>game</title>");
}

TEST_F(WebFilesTest, TheContentsTagLetsAReloadUseWhatItHas) {
    auto first = get("/play/strings.json");
    ASSERT_TRUE(first);
    const std::string tag = first->get_header_value("ETag");
    // A strong tag in its quotes with something between them; a weak one would begin with W/ and
    // fail here.
    EXPECT_TRUE(tag.size() > 2 && tag.front() == '"' && tag.back() == '"') << tag;
    // The same content has to give the same tag again, or a reload could never match.
    EXPECT_EQ(get("/play/strings.json")->get_header_value("ETag"), tag);

    auto unchanged = get("/play/strings.json", {{"If-None-Match", tag}});
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(unchanged->status, 304);
    EXPECT_TRUE(unchanged->body.empty());
    EXPECT_EQ(unchanged->get_header_value("ETag"), tag);
    // The header may list several tags, and one match is enough. If-None-Match compares weakly, so
    // the W/ in front of the tag makes no difference.
    EXPECT_EQ(get("/play/strings.json", {{"If-None-Match", "\"other\", W/" + tag}})->status, 304);
    EXPECT_EQ(get("/play/strings.json", {{"If-None-Match", "\"other\""}})->status, 200);

    // A new version of the file: a new tag, and the old one no longer matches.
    write(root_ / "strings.json", "{\"a\":1}");
    // The server has been running since before the write, so it must notice the new content
    // without a restart.
    auto changed = get("/play/strings.json", {{"If-None-Match", tag}});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200);
    EXPECT_EQ(changed->body, "{\"a\":1}");
    EXPECT_NE(changed->get_header_value("ETag"), tag);
}

TEST_F(WebFilesTest, OnlyFilesInsideTheRootAreServed) {
    // The paths climb out with dots, plain or percent-encoded (%2e is a dot, %2F a slash), name
    // the dot-file, follow the link that leads out, hold a zero byte, start again at the file
    // system's root, name a folder or a missing file, use backslashes, or carry a broken escape.
    const char* paths[] = {
        "/play/../server.log",
        "/play/%2e%2e/outside.txt",
        "/play/sub/..%2F..%2Foutside.txt",
        "/play/sub/%2e%2e/.secret",
        "/play/.secret",
        "/play/%2esecret",
        "/play/out.txt",
        "/play/a%00b",
        "/play//etc/passwd",
        "/play/%2Fetc%2Fpasswd",
        "/play/missing.js",
        "/play/sub/",
        "/play/sub",
        "/play/sub/inner.HTML/",
        "/play/..",
        "/play/\\..\\outside.txt",
        "/play/%ZZ",
    };
    for (const char* path : paths) {
        // Sent over a raw connection so that the path arrives byte for byte; an HTTP client might
        // encode it again.
        RawClient client(server_->port());
        client.send(std::string("GET ") + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        std::string reply = client.readAll(std::chrono::milliseconds(2000));
        int status = RawClient::status(reply);
        // Either status will do: a path may be turned down as malformed or as not found.
        EXPECT_TRUE(status == 404 || status == 400) << path << ": " << reply.substr(0, 200);
        // Looks through the whole reply, headers included, so the file's text would show whatever
        // the status says.
        EXPECT_EQ(reply.find("outside the root"), std::string::npos) << path;
        EXPECT_EQ(reply.find("dot-file"), std::string::npos) << path;
    }
}

// A server that cannot use its web root must not start listening: it ends with code 1 and names
// the option and the folder in its log.
TEST(WebRootProgramTest, AMissingRootIsReportedAtStart) {
    fs::path folder = TestStores::freshFolder("skylarken-noroot");
    ServerProcess server({"--listen", "127.0.0.1:0", "--data-dir", (folder / "data").string(), "--web-root",
                          (folder / "missing").string()},
                         (folder / "server.log").string());
    EXPECT_EQ(server.port(), -1);
    int status = server.stop(0);
    // The status is in the form that waitpid gives: the process must have exited by itself, not by
    // a signal, before its exit code means anything.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(server.log().find("--web-root " + (folder / "missing").string()), std::string::npos)
        << server.log();
    fs::remove_all(folder);
}

} // namespace

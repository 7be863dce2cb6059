// The ranking page as a browser shows it: headless Chromium loads /rank from the server on loopback (every
// other host name is made unresolvable) and the DOM it built is checked.
#include "RankPage.h"
#include "TestServer.h"
#include "TestStores.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::string findChromium() {
    for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
        if (fs::exists(path)) {
            return path;
        }
    }
    return "";
}

std::string output(const std::string& command) {
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        return text;
    }
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        text.append(buffer.data(), n);
    }
    ::pclose(pipe);
    return text;
}

TEST(RankPageBrowserTest, ChromiumShowsTheListsWithNamesAsText) {
    std::string chromium = findChromium();
    if (chromium.empty()) {
        GTEST_SKIP() << "Chromium is not installed: browser tests skipped";
    }
    fs::path folder = TestStores::freshFolder("skylarken-browser");
    TestServer server(TestStores::url("sqlite", folder));
    server.store().reportScore("al", "<i>Al & co</i>", 70);
    server.store().reportScore("bo", "ボブ", 50);
    server.store().reportLevel("bo", "ボブ", 12);

    std::string dom =
        output("timeout 90 " + chromium +
               " --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking"
               " --disable-component-update --disable-sync --disable-default-apps --no-pings"
               " --host-resolver-rules='MAP * ~NOTFOUND, EXCLUDE 127.0.0.1' --user-data-dir=" +
               (folder / "profile").string() +
               " --dump-dom http://127.0.0.1:" + std::to_string(server.port()) + "/rank 2>/dev/null");
    ASSERT_NE(dom.find("Sky Larken rankings"), std::string::npos) << dom;
    // The name is text on the page, not markup the browser obeyed.
    EXPECT_NE(dom.find("&lt;i&gt;Al &amp; co&lt;/i&gt;"), std::string::npos) << dom;
    EXPECT_EQ(dom.find("<i>"), std::string::npos);
    EXPECT_NE(dom.find("<td>ボブ</td><td>50</td>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("<td>ボブ</td><td>12</td>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("id=\"race\""), std::string::npos);
    EXPECT_NE(dom.find("No entries yet"), std::string::npos); // the empty race lists say so
    fs::remove_all(folder);
}

} // namespace

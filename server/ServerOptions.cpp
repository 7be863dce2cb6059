/*
 * Fills a ServerOptions from the command line. parse starts from the defaults and reads pairs of
 * flag and value from left to right, so a repeated flag keeps its last value. It stops at the
 * first mistake, when out may already be partly filled.
 */
#include "ServerOptions.h"

#include <charconv>

namespace server {

const char* ServerOptions::usage() {
    return "usage: skylarken-server [--help] [--listen HOST:PORT] [--data-dir DIR] [--db URL]\n"
           "                        [--app-key KEY] [--npcs FILE] [--words FILE] [--web-root DIR]\n"
           "  --listen HOST:PORT  address to serve (default 127.0.0.1:8680; port 0 picks a free one)\n"
           "  --data-dir DIR      where the SQLite store lives (default .)\n"
           "  --db URL            sqlite:PATH or postgresql://... instead of DIR/skylarken-server.db\n"
           "  --app-key KEY       refuse requests whose \"game\" is not KEY\n"
           "  --npcs FILE         computer opponents (JSON)\n"
           "  --words FILE        words the name filter stars out\n"
           "  --web-root DIR      serve DIR's files (the web build) at /play/\n";
}

bool ServerOptions::parse(int argc, const char* const* argv, const std::string& dataFolder,
                          ServerOptions& out, std::string& error) {
    // Clears whatever the caller's object held before, so only defaults and this command line
    // count.
    out = ServerOptions();
    out.npcsFile = dataFolder + "/npcs.json";
    out.wordsFile = dataFolder + "/words.txt";
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        // Tested before the value check because it takes no value; later arguments are not looked
        // at.
        if (flag == "--help") {
            out.help = true;
            return true;
        }
        // Comes before the flag is recognised, so an unknown flag in last place is reported as
        // missing its value.
        if (i + 1 >= argc) {
            error = flag.starts_with("--") ? "missing value for " + flag : "unexpected argument " + flag;
            return false;
        }
        // Taken as it stands: in "--db --help" the value is "--help".
        std::string value = argv[++i];
        if (flag == "--listen") {
            // The last colon splits, so "[::1]:8680" gives host "[::1]", brackets kept, and port
            // 8680.
            auto colon = value.rfind(':');
            int port = -1;
            if (colon != std::string::npos && colon > 0) {
                const char* begin = value.data() + colon + 1;
                const char* end = value.data() + value.size();
                auto [stop, code] = std::from_chars(begin, end, port);
                // "80x" has already stored 80 in port, so it is set back to -1.
                if (code != std::errc() || stop != end || begin == end) {
                    port = -1;
                }
            }
            // A missing colon or an empty host also leaves -1, so substr below has a real
            // position. Port 0 passes.
            if (port < 0 || port > 65535) {
                error = "--listen needs HOST:PORT, got " + value;
                return false;
            }
            out.host = value.substr(0, colon);
            out.port = port;
        } else if (flag == "--data-dir") {
            out.dataDir = value;
        } else if (flag == "--db") {
            out.db = value;
        } else if (flag == "--app-key") {
            out.appKey = value;
        } else if (flag == "--npcs") {
            out.npcsFile = value;
        } else if (flag == "--words") {
            out.wordsFile = value;
        } else if (flag == "--web-root") {
            out.webRoot = value;
        } else {
            error = "unknown flag " + flag;
            return false;
        }
    }
    return true;
}

} // namespace server

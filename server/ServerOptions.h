#pragma once

#include <string>

namespace server {

// The command line of skylarken-server.
struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8680;
    std::string dataDir = ".";
    std::string db;     // empty: the SQLite file in dataDir
    std::string appKey; // empty: any "game" is accepted
    std::string npcsFile;
    std::string wordsFile;
    std::string webRoot; // empty: no files at /play/
    bool help = false;   // --help: print the usage and stop

    // Parses argv; false with a message in error on an unknown flag, a missing or bad value. dataFolder is
    // where the NPC table and word list are found unless --npcs or --words name others.
    static bool parse(int argc, const char* const* argv, const std::string& dataFolder, ServerOptions& out,
                      std::string& error);
    static const char* usage();
};

} // namespace server

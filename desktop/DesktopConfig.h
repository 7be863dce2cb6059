#pragma once

#include <map>
#include <string>

namespace desktop {

// The desktop program's configuration: a JSON object in "config.json" of the data directory (or the
// --config file), every key optional:
//   "game_server", "filter_server"   base addresses of the game and name-filter servers
//   "app_key"   what the host answers when the game asks for the app key
//   "analytics_key", "analytics_channel"   what the analytics client is started with
//   "music_enable"   the host's sound switch handed to the game before it starts (1 = sound on, the default)
//   "device_id"   generated once (16 lower-case hex digits) and written back, so it stays the same
//   "host_tokens"   by device id, the token the game server gave the desktop host for its own endpoints
// Every write replaces the whole file atomically; an empty file counts as missing, and the temporary file
// of a write that was killed is removed at the next load. A file that exists but cannot be read (no
// permission, not a plain file) is logged and left untouched: the defaults apply, with a device id for this
// run only. A file that is not a JSON object is logged and left untouched too: the defaults apply, with
// one stand-in device id kept in standInIdFile() until the file is whole again (or gone), when that file
// goes and a whole file without an id of its own takes the stand-in.
struct DesktopConfig {
    static constexpr const char* kFileName = "config.json";

    std::string gameServer = "http://127.0.0.1:8680";
    std::string filterServer = "http://127.0.0.1:8681";
    std::string appKey = "skylarken-desktop";
    std::string analyticsKey = "000000000000000000000000";
    std::string analyticsChannel = "desktop";
    int musicEnable = 1;
    std::string deviceId;
    std::map<std::string, std::string> hostTokens;

    // Reads file (missing: defaults) and makes sure a device id exists, writing the file when one was made.
    static DesktopConfig load(const std::string& file);
    // Where the stand-in device id of a damaged file is kept: beside it, "<file>.device_id".
    static std::string standInIdFile(const std::string& file);
    // Adds the token of deviceId to the file, keeping every other key; the file is then readable by its
    // owner only, since the token is a credential. False when the file is not a JSON object or cannot be
    // written.
    static bool keepHostToken(const std::string& file, const std::string& deviceId, const std::string& token);
};

} // namespace desktop

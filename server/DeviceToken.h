#pragma once

#include <string>

namespace server {

// The per-device secret of the host-page endpoints: 32 random hex characters handed to the device once;
// the server keeps only its SHA-256.
class DeviceToken {
public:
    static std::string generate();
    // Lower-case hex SHA-256 of token.
    static std::string hash(const std::string& token);
    // Whether token hashes to storedHash, compared in constant time; an empty storedHash matches nothing.
    static bool matches(const std::string& token, const std::string& storedHash);
};

} // namespace server

#pragma once

#include "engine/scene/ParticleConfig.h"

#include <functional>
#include <map>
#include <string>

namespace engine {

// Particle files parsed once by name: an effect shown again (each coin, each death) reads and parses
// nothing. Only files that parse are kept, so a bad one is told about each time; everything is forgotten
// when the file lookup changes (FileUtils' lookup generation). Main thread only.
class ParticleConfigCache {
public:
    struct Entry {
        ParticleConfig config;
        // The picture's texture cache key: the plist's folder and the picture's name.
        std::string textureKey;
    };

    static ParticleConfigCache& getInstance();

    // The parsed file, or null when it cannot be read or parsed (logged).
    const Entry* entryFor(const std::string& plistFile);
    void clear() { entries_.clear(); }

private:
    std::map<std::string, Entry, std::less<>> entries_;
    unsigned generation_ = 0;
};

} // namespace engine

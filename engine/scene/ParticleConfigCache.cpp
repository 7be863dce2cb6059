/*
 * Answers a plist name with its parsed config and a texture key, reading the file only when the
 * map has no entry. The generation check runs before the search, so entries from an earlier file
 * lookup are dropped first.
 */
#include "engine/scene/ParticleConfigCache.h"

#include "engine/io/FileUtils.h"

namespace engine {

ParticleConfigCache& ParticleConfigCache::getInstance() {
    static ParticleConfigCache instance;
    return instance;
}

const ParticleConfigCache::Entry* ParticleConfigCache::entryFor(const std::string& plistFile) {
    FileUtils& files = FileUtils::getInstance();
    if (files.getLookupGeneration() != generation_) {
        entries_.clear();
        generation_ = files.getLookupGeneration();
    }
    if (auto found = entries_.find(plistFile); found != entries_.end()) return &found->second;
    const RefPtr<Value> dict = files.createDictionaryWithContentsOfFile(plistFile);
    auto config = ParticleConfig::fromDictionary(*dict, plistFile);
    if (!config) return nullptr;
    const auto slash = plistFile.find_last_of('/');
    // "fx/coin.plist" naming "spark.png" gives "fx/spark.png"; without a slash the key is the
    // picture's name alone.
    std::string key = slash == std::string::npos ? std::string() : plistFile.substr(0, slash + 1);
    key += config->textureFileName;
    // std::map never moves its elements, so the pointer survives later insertions, but not a
    // clear.
    return &entries_.emplace(plistFile, Entry{std::move(*config), std::move(key)}).first->second;
}

} // namespace engine

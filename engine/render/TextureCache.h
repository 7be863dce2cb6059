#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"

#include <map>
#include <string>

namespace engine {

// Loads each picture once, by the path it was asked for, and keeps it until removed. Main thread only.
class TextureCache {
public:
    static TextureCache& getInstance();

    // The cached texture for path, loading it on first use; nullptr (and a log line) when it cannot be
    // loaded. The cache owns the texture: retain it to keep it beyond a removal.
    Texture* addImage(const std::string& path);
    // The same, answering why a picture cannot be loaded in reason instead of the log.
    Texture* addImage(const std::string& path, std::string& reason);
    // Adds a texture made elsewhere under key, replacing any texture of that key.
    void addTexture(const std::string& key, Texture* texture);
    Texture* getTextureForKey(const std::string& path) const;

    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& path);
    void removeAllTextures();
    // Reads every cached texture loaded from a file again (after the drawing context was lost); the
    // texture objects stay the same, so sprites holding them keep working. Returns how many reloaded.
    int reloadAllTextures();

    std::size_t size() const { return textures_.size(); }

private:
    TextureCache() = default;

    std::map<std::string, RefPtr<Texture>> textures_;
};

} // namespace engine

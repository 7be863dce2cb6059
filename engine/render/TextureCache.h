#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <map>
#include <string>

namespace engine {

// Loads each picture once, by the path it was asked for, and keeps it until removed. A PNG is known by its
// size at once and decoded on the worker threads (see Texture); what is drawn before its decode finished
// waits for it. Main thread only.
class TextureCache {
public:
    static TextureCache& getInstance();

    // The cached texture for path, loading it on first use; nullptr (and a log line) when it cannot be
    // loaded. The cache owns the texture: retain it to keep it beyond a removal.
    Texture* addImage(const std::string& path);
    // The same, answering why a picture cannot be loaded in reason instead of the log.
    Texture* addImage(const std::string& path, std::string& reason);
    // addImage, with the decode asked for at once on the workers: for pictures about to be shown. Only such
    // pictures and drawn ones are decoded; while decoding ahead is off, only the texture is made.
    Texture* prefetch(const std::string& path);
    // Asks for the decode of a texture about to be shown, as prefetch(path) does; null does nothing.
    void prefetch(Texture* texture);
    // Whether prefetches decode; on until turned off. The Director turns it off while it has no renderer,
    // so that a run drawing nothing decodes nothing ahead.
    void setDecodingAhead(bool on) { decodingAhead_ = on; }
    // Hands one picture the workers decoded ahead to the renderer for its copy (see Renderer::prepare), so
    // that its first frame only draws it; a large picture's copy goes on over the next calls first. Called
    // once a frame; does nothing until a worker finished another.
    void prepareDecoded(Renderer& renderer);
    // Lets go of the pixels and renderer copies of the cached picture of path (see Texture::unload); its
    // next draw or prefetch reads it again.
    void unloadImage(const std::string& path);
    // Adds a texture made elsewhere under key, replacing any texture of that key.
    void addTexture(const std::string& key, Texture* texture);
    Texture* getTextureForKey(const std::string& path) const;

    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& path);
    void removeAllTextures();
    // Reads every cached texture loaded from a file again (after the drawing context was lost); the
    // texture objects stay the same, so sprites holding them keep working. Returns how many reloaded; a
    // file that is gone is logged and its texture kept as it was.
    int reloadAllTextures();

    std::size_t size() const { return textures_.size(); }

private:
    TextureCache() = default;

    std::map<std::string, RefPtr<Texture>> textures_;
    bool decodingAhead_ = true;
    std::size_t preparedUpTo_ = 0; // the workers' finished count when nothing decoded was left to prepare
};

} // namespace engine

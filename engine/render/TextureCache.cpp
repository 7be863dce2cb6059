/*
 * Keeps one reference to each texture in a map from key to texture, so a path is read once while
 * its entry stays. Files come in through addImage, and textures made elsewhere through addTexture.
 * prepareDecoded passes finished decodes on to the renderer, frame by frame, while removal only
 * gives up the cache's own reference.
 */
#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"

namespace engine {

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

Texture* TextureCache::addImage(const std::string& path) {
    std::string reason;
    Texture* texture = addImage(path, reason);
    if (texture == nullptr) ENGINE_LOG("TextureCache: cannot load \"%s\": %s", path.c_str(), reason.c_str());
    return texture;
}

// A failure is not remembered, so the next call for that path tries the file again. On a hit,
// reason is left untouched.
Texture* TextureCache::addImage(const std::string& path, std::string& reason) {
    if (Texture* cached = getTextureForKey(path)) return cached;
    RefPtr<Texture> texture = Texture::createWithFile(path, reason);
    if (!texture) return nullptr;
    textures_[path] = texture;
    return texture.get();
}

Texture* TextureCache::prefetch(const std::string& path) {
    Texture* texture = addImage(path);
    prefetch(texture);
    return texture;
}

void TextureCache::prefetch(Texture* texture) {
    if (texture != nullptr && decodingAhead_) texture->prefetch();
}

void TextureCache::prepareDecoded(Renderer& renderer) {
    if (renderer.continuePreparing()) return;
    // Read before the walk, so a decode finishing during it changes the count and brings the next
    // call back here.
    const std::size_t finished = DecodeQueue::getInstance().finishedCount();
    if (finished == preparedUpTo_) return;
    // One a frame: a copy of a large picture costs a few milliseconds.
    for (auto& [key, texture] : textures_) {
        if (texture->isDecodedAhead() && renderer.prepare(texture.get())) return;
    }
    // Reached only when a whole walk handed nothing over. With three pictures finished and each
    // accepted at once, three calls return from the loop, the fourth stores 3, and later calls
    // stop at the comparison above.
    preparedUpTo_ = finished;
}

void TextureCache::unloadImage(const std::string& path) {
    if (Texture* texture = getTextureForKey(path)) texture->unload();
}

void TextureCache::addTexture(const std::string& key, Texture* texture) {
    if (texture == nullptr) return;
    textures_[key] = texture;
}

Texture* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = textures_.find(path);
    return it == textures_.end() ? nullptr : it->second.get();
}

// Walks the whole map because one texture may be stored under several keys.
void TextureCache::removeTexture(Texture* texture) {
    if (texture == nullptr) return;
    for (auto it = textures_.begin(); it != textures_.end();) {
        it = it->second == texture ? textures_.erase(it) : std::next(it);
    }
}

void TextureCache::removeTextureForKey(const std::string& path) {
    textures_.erase(path);
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

int TextureCache::reloadAllTextures() {
    int reloaded = 0;
    for (auto& [key, texture] : textures_) {
        if (texture->getPath().empty()) continue;
        // A picture that vanished keeps what it had rather than turning into nothing.
        std::string reason;
        // Works on the texture in place. For a PNG, success means its header was read and its
        // decode queued, so broken pixel data shows up only in getImage and is still counted here.
        if (texture->initWithFile(texture->getPath(), reason)) {
            ++reloaded;
        } else {
            ENGINE_LOG("TextureCache: cannot load \"%s\" again: %s", texture->getPath().c_str(),
                       reason.c_str());
        }
    }
    return reloaded;
}

} // namespace engine

/*
 * Keeps one map from string keys to reference-counted textures behind a single shared instance.
 * addImage stores a loaded file under its resolved path, while addTexture uses the caller's key as
 * given. Lookup and removal by key try the literal string first and then the resolved path, so
 * both kinds of entry are found.
 */
#include "render/TextureCache.h"

#include "core/FileUtils.h"
#include "core/Log.h"

namespace kb {

TextureCache* TextureCache::getInstance() {
    static TextureCache instance;
    return &instance;
}

// Falls back to the path itself when no file is found.
std::string TextureCache::keyFor(const std::string& path) const {
    std::string full = FileUtils::getInstance().fullPathForFilename(path);
    return full.empty() ? path : full;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    if (auto it = textures.find(path); it != textures.end()) return it->second.get();
    std::string full = FileUtils::getInstance().fullPathForFilename(path);
    if (full.empty()) {
        KB_LOGW("TextureCache", "image \"%s\" not found", path.c_str());
        return nullptr;
    }
    // Different relative paths that resolve to one file share its texture here.
    if (auto it = textures.find(full); it != textures.end()) return it->second.get();
    Texture2D* texture = Texture2D::createWithImageFile(full);
    if (!texture) return nullptr;
    textures[full] = texture;
    return texture;
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
    if (!texture || key.empty()) return;
    if (texture->getPath().empty()) texture->setPath(key);
    textures[key] = texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    if (auto it = textures.find(key); it != textures.end()) return it->second.get();
    if (auto it = textures.find(keyFor(key)); it != textures.end()) return it->second.get();
    return nullptr;
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures.begin(); it != textures.end();) {
        // A count of 1 is the map's own reference; erase returns the next iterator, as the erased
        // one is invalid.
        if (it->second->getReferenceCount() == 1) it = textures.erase(it);
        else ++it;
    }
}

void TextureCache::removeTexture(Texture2D* texture) {
    // Walks the whole map, since one texture may sit under several keys.
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.get() == texture) it = textures.erase(it);
        else ++it;
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    if (textures.erase(key) == 0) textures.erase(keyFor(key));
}

void TextureCache::removeAllTextures() { textures.clear(); }

}  // namespace kb

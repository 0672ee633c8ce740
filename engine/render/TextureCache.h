#pragma once
// Textures by path, shared by every sprite, frame and label that names the same file.

#include <string>
#include <unordered_map>

#include "core/Ref.h"
#include "render/Texture2D.h"

namespace kb {

class TextureCache {
public:
    static TextureCache* getInstance();

    /// The texture of an image file found along the search paths, loaded on first use. Null (one
    /// log line) when the file is missing or cannot be decoded. The cache keeps it alive.
    Texture2D* addImage(const std::string& path);
    /// Adds a texture made elsewhere (embedded particle images, generated art) under a key.
    void addTexture(Texture2D* texture, const std::string& key);
    /// The texture cached under a path or key, or null; loads nothing.
    Texture2D* getTextureForKey(const std::string& key) const;
    /// Drops every texture that only the cache holds.
    void removeUnusedTextures();
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    size_t getTextureCount() const { return textures.size(); }

private:
    TextureCache() = default;
    std::string keyFor(const std::string& path) const;

    std::unordered_map<std::string, RefPtr<Texture2D>> textures;
};

}  // namespace kb

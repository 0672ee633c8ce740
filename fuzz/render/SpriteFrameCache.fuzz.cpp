// Any bytes as a sprite sheet's property list: the cache adds frames that stay inside their
// texture, or refuses the sheet.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/Ref.h"
#include "render/SpriteFrame.h"
#include "render/SpriteFrameCache.h"
#include "render/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)kbfuzz::scratchDir();  // quiet log
    static kb::RefPtr<kb::Texture2D> texture = [] {
        std::vector<uint8_t> pixels(64 * 32 * 4, 0x80);
        return kb::RefPtr<kb::Texture2D>(kb::Texture2D::createWithRGBA(pixels.data(), 64, 32));
    }();
    kb::SpriteFrameCache* cache = kb::SpriteFrameCache::getInstance();
    std::string content(reinterpret_cast<const char*>(data), size);
    cache->addSpriteFramesWithFileContent(content, texture.get(), "fuzz.plist");
    (void)cache->getSpriteFrameByName("a.png");
    cache->removeSpriteFramesFromFile("fuzz.plist");
    cache->removeSpriteFrames();
    kb::AutoreleasePool::getInstance().clear();
    return 0;
}

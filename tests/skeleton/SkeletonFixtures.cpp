/*
 * Builds the skeleton suites' input in memory: a painted page goes into the shared texture cache,
 * an atlas is made from text that refers to it, and a skeleton is read from JSON through that
 * atlas. It also cuts recorded draw calls into quads and measures their bounds. The cache outlives
 * single tests, so the page is added only when its key is absent.
 */
#include "SkeletonFixtures.h"

#include <gtest/gtest.h>

#include "render/TextureCache.h"
#include "skeleton/SkeletonJson.h"

namespace sktest {

namespace {

const char* kFolder = "/kobrisk-skeleton-fixture";

// Suites that never run a frame still autorelease data; drain the pool before the process ends so
// the leak checker sees only real leaks.
class DrainPoolAtExit : public ::testing::Environment {
public:
    void TearDown() override {
        kb::TextureCache::getInstance()->removeAllTextures();
        kb::AutoreleasePool::getInstance().clear();
    }
};
// Registered during static initialization, before the tests run; googletest takes ownership of the
// object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const kDrain = ::testing::AddGlobalTestEnvironment(new DrainPoolAtExit);

}  // namespace

kb::Texture2D* makePageTexture() {
    std::vector<uint8_t> px(64 * 32 * 4, 0);
    auto fill = [&](int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                // Rows are 64 pixels of 4 bytes: pixel (20, 0) starts at byte 80, pixel (0, 10) at
                // byte 2560.
                uint8_t* p = &px[(y * 64 + x) * 4];
                p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
            }
    };
    fill(0, 0, 20, 10, 255, 0, 0);
    fill(20, 0, 20, 10, 0, 255, 0);
    fill(0, 10, 4, 8, 0, 0, 255);
    return kb::Texture2D::createWithRGBA(px.data(), 64, 32);
}

kb::Atlas* makeAtlas(const std::string& text) {
    auto* cache = kb::TextureCache::getInstance();
    std::string key = std::string(kFolder) + "/page.png";
    if (!cache->getTextureForKey(key)) {
        kb::Texture2D* page = makePageTexture();
        cache->addTexture(page, key);  // the cache keeps the autoreleased texture
    }
    return kb::Atlas::createWithText(text, kFolder, "fixture.atlas");
}

kb::SkeletonData* makeData(float scale, const std::string& json) {
    kb::SkeletonJson reader(makeAtlas());
    reader.setScale(scale);
    return reader.readSkeletonData(json, "fixture.json");
}

std::vector<std::vector<kb::Vertex>> RecordingRenderer::quads() const {
    std::vector<std::vector<kb::Vertex>> out;
    // Takes vertices in groups of four and drops a shorter tail: 10 vertices give 2 quads.
    for (const DrawCall& c : calls)
        for (size_t i = 0; i + 3 < c.vertices.size(); i += 4)
            out.push_back(std::vector<kb::Vertex>(c.vertices.begin() + i, c.vertices.begin() + i + 4));
    return out;
}

kb::Rect bounds(const std::vector<kb::Vertex>& vertices) {
    if (vertices.empty()) return kb::Rect::ZERO;
    // Seeding from the first vertex, not from zero, keeps the origin out of the bounds.
    float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
    for (const kb::Vertex& v : vertices) {
        x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
    }
    return kb::Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace sktest

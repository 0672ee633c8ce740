/*
 * Builds a small drawing world around each test and takes it down again. SetUp points the shared
 * FileUtils at a temp folder and the shared Director at a new off-screen renderer. The write
 * helpers fill that folder, and renderFrame runs the Director for one step and returns the pixels.
 * These singletons outlive the test, so TearDown resets the Director, empties the caches and puts
 * the old paths back.
 */
#include "RenderFixture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>

#include "TestEnvironment.h"
#include "core/FileUtils.h"
#include "core/Ref.h"
#include "render/BMFontConfiguration.h"
#include "render/SpriteFrameCache.h"
#include "render/TextureCache.h"

namespace kbtest {

void RenderFixture::SetUp() {
    _assets = makeTempDir("kobrisk-render");
    auto& files = kb::FileUtils::getInstance();
    _oldRoot = files.getAssetRoot();
    _oldPaths = files.getSearchPaths();
    files.setAssetRoot(_assets);
    files.setSearchPaths({});
    kb::Director* d = kb::Director::getInstance();
    d->reset();
    d->setContentScaleFactor(1);
    d->setFrameSize(kb::Size(W, H));
    d->setDesignResolutionSize(W, H, kb::ResolutionPolicy::FIXED_WIDTH);
    _renderer = kb::SDLRenderer::createOffscreen(W, H);
    // A fatal failure here makes gtest skip the test body, which would use the renderer unchecked;
    // TearDown still runs.
    ASSERT_TRUE(_renderer);
    d->setRenderer(_renderer.get());
}

void RenderFixture::TearDown() {
    kb::Director* d = kb::Director::getInstance();
    d->reset();
    // The Director was given a bare pointer, so it must drop it before _renderer is destroyed
    // below.
    d->setRenderer(nullptr);
    kb::SpriteFrameCache::getInstance()->removeSpriteFrames();
    kb::TextureCache::getInstance()->removeAllTextures();
    kb::BMFontConfiguration::purgeCache();
    kb::AutoreleasePool::getInstance().clear();
    // SDL textures belong to the renderer that made them, so the caches and the autorelease pool
    // let go of theirs first.
    _renderer.reset();
    auto& files = kb::FileUtils::getInstance();
    files.setAssetRoot(_oldRoot);
    // getSearchPaths lists the root first; the rest are the added paths.
    std::vector<std::string> rest(_oldPaths.size() > 1 ? _oldPaths.begin() + 1 : _oldPaths.end(), _oldPaths.end());
    // A saved list of root, a, b gives back a, b; a list with only the root gives an empty one.
    files.setSearchPaths(rest);
}

std::string RenderFixture::writePNG(const std::string& name, int w, int h,
                                    const std::function<kb::Color4B(int, int)>& fn) {
    // RGBA32 means the bytes lie in memory as R, G, B, A on any byte order, which the writes to
    // p[0] to p[3] rely on.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            kb::Color4B c = fn(x, y);
            uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    std::string path = kb::FileUtils::joinPath(_assets, name);
    std::string dir = kb::FileUtils::directoryOf(path);
    if (!dir.empty()) std::filesystem::create_directories(dir);
    // EXPECT, not ASSERT: the latter needs a void function, and would also return before the
    // surface is freed.
    EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    return path;
}

std::string RenderFixture::writeSolidPNG(const std::string& name, int w, int h, const kb::Color4B& c) {
    return writePNG(name, w, h, [c](int, int) { return c; });
}

std::string RenderFixture::writeText(const std::string& name, const std::string& text) {
    std::string path = kb::FileUtils::joinPath(_assets, name);
    std::string dir = kb::FileUtils::directoryOf(path);
    if (!dir.empty()) std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the text can be read back at
    // once. Writing the same name again replaces the old content.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

kb::Scene* RenderFixture::scene() {
    if (!_scene) {
        _scene = kb::Scene::create();
        kb::Director::getInstance()->runWithScene(_scene);
    }
    return _scene;
}

kb::Image RenderFixture::renderFrame() {
    scene();
    _renderer->beginFrame(kb::Color4B(0, 0, 0, 255));
    kb::Director::getInstance()->mainLoop(1.0f / 60.0f);
    return _renderer->readPixels();
}

::testing::AssertionResult colorNear(const kb::Color4B& a, const kb::Color4B& e, int tolerance) {
    auto near = [tolerance](int x, int y) { return std::abs(x - y) <= tolerance; };
    if (near(a.r, e.r) && near(a.g, e.g) && near(a.b, e.b) && near(a.a, e.a)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(a.r) << "," << int(a.g) << "," << int(a.b) << "," << int(a.a)
                                         << ") expected (" << int(e.r) << "," << int(e.g) << "," << int(e.b) << ","
                                         << int(e.a) << ")";
}

}  // namespace kbtest

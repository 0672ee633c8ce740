// A busy 1280 × 720 frame drawn two ways in the same run: through the engine (scene graph,
// sprites, labels, the batching SDL renderer) and as the same quads through bare SDL calls
// (SDL_RenderCopyExF per quad, labels as ready textures, one label re-rendered per frame in both).
// The screen: a far background, two parallax strips, 300 moving, turning, scaled, translucent
// sprites and 10 labels. With a display it uses SDL's OpenGL renderer in a window (run it under
// `xvfb-run -a` for Mesa's llvmpipe), without one SDL's software renderer off screen.
//
// Each benchmark reports the median frame time in ms and as a fraction of the 16.7 ms budget; the
// end of the run prints both medians and the ratio ours ÷ bare SDL.

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Director.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "render/Label.h"
#include "render/SDLRenderer.h"
#include "render/Sprite.h"
#include "render/Texture2D.h"

using namespace kb;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kSprites = 300, kLabels = 10, kStripItems = 6;
constexpr double kBudgetMs = 1000.0 / 60.0;
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Shared {
    SDL_Window* window = nullptr;
    std::unique_ptr<SDLRenderer> renderer;
    RefPtr<Texture2D> background, strip1, strip2, sheet;
    std::string mode;
};

Shared& shared() {
    static Shared s;
    return s;
}

RefPtr<Texture2D> makeTexture(int w, int h, uint32_t seed) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>((x * 7 + seed * 40) & 255);
            p[1] = static_cast<uint8_t>((y * 5 + seed * 90) & 255);
            p[2] = static_cast<uint8_t>(((x ^ y) + seed * 20) & 255);
            p[3] = (seed >= 3 && ((x / 8 + y / 8) % 5 == 0)) ? 0 : 255;  // some holes in the strips/sheet
        }
    return RefPtr<Texture2D>(Texture2D::createWithRGBA(px.data(), w, h));
}

bool setUp() {
    Shared& s = shared();
    if (s.renderer) return true;
    setLogLevel(LogLevel::Warn);
    const char* display = std::getenv("DISPLAY");
    if (display && *display && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        s.window = SDL_CreateWindow("bench-render", 0, 0, kWidth, kHeight, 0);
        if (s.window) s.renderer = SDLRenderer::createForWindow(s.window, "opengl", false);
    }
    if (!s.renderer) s.renderer = SDLRenderer::createOffscreen(kWidth, kHeight);
    if (!s.renderer) return false;
    s.mode = s.renderer->isOffscreen() ? "software (off-screen)" : s.renderer->getDriverName() + " (window)";
    Director* d = Director::getInstance();
    d->setFrameSize(Size(kWidth, kHeight));
    d->setDesignResolutionSize(640, 640, ResolutionPolicy::FIXED_WIDTH);  // 640 × 360 points, 2 px a point
    d->setRenderer(s.renderer.get());
    s.renderer->updateOutputSize();
    s.background = makeTexture(1024, 576, 1);
    s.strip1 = makeTexture(512, 256, 3);
    s.strip2 = makeTexture(512, 192, 4);
    s.sheet = makeTexture(256, 256, 5);
    AutoreleasePool::getInstance().clear();
    return true;
}

// Where sprite i is in frame f: points, degrees, scale, opacity. Both paths use this.
struct SpriteState {
    float x, y, rotation, scale;
    uint8_t opacity;
    int cell;  // 32 × 32 cell of the sheet
};

SpriteState spriteAt(int i, unsigned frame) {
    float t = frame / 60.0f;
    SpriteState s;
    s.x = std::fmod(i * 37.0f + t * (20 + i % 7 * 10), 680.0f) - 20;
    s.y = 40 + std::fmod(i * 53.0f, 300.0f) + 10 * std::sin(t * 2 + i);
    s.rotation = std::fmod(i * 11.0f + t * 90, 360.0f);
    s.scale = (0.6f + (i % 5) * 0.2f) * (i % 4 == 0 ? -1.0f : 1.0f);
    s.opacity = static_cast<uint8_t>(120 + (i * 13) % 136);
    s.cell = i % 64;
    return s;
}

std::map<std::string, double>& medians() {
    static std::map<std::string, double> m;
    return m;
}

void report(benchmark::State& state, std::vector<double>& ms, const std::string& name) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    double median = ms[ms.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["budget_frac"] = median / kBudgetMs;
    medians()[name] = median;
}

// Waits for the GPU: reading one pixel back cannot happen before the frame is drawn.
void finishFrame(SDL_Renderer* r) {
    uint32_t pixel = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    SDL_RenderPresent(r);
}

void BM_Engine(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no renderer");
        return;
    }
    Shared& sh = shared();
    Director* d = Director::getInstance();
    d->reset();
    Size win = d->getVisibleSize();
    Scene* scene = Scene::create();
    Sprite* bg = Sprite::createWithTexture(sh.background.get());
    bg->setAnchorPoint(Vec2::ZERO);
    bg->setScale(win.width / bg->getContentSize().width, win.height / bg->getContentSize().height);
    scene->addChild(bg);
    std::vector<Sprite*> strips;
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < kStripItems; ++i) {
            Texture2D* tex = k == 0 ? sh.strip1.get() : sh.strip2.get();
            Sprite* item = Sprite::createWithTexture(tex);
            item->setAnchorPoint(Vec2::ZERO);
            item->setScale(0.5f);
            item->setPosition(i * 128.0f, k == 0 ? 60.0f : 0.0f);
            scene->addChild(item);
            strips.push_back(item);
        }
    std::vector<Sprite*> sprites;
    for (int i = 0; i < kSprites; ++i) {
        SpriteState st = spriteAt(i, 0);
        Sprite* s = Sprite::createWithTexture(sh.sheet.get(), Rect((st.cell % 8) * 16.0f, (st.cell / 8) * 16.0f, 16, 16));
        scene->addChild(s);
        sprites.push_back(s);
    }
    std::vector<Label*> labels;
    for (int i = 0; i < kLabels; ++i) {
        Label* l = Label::createWithTTF(formatString("Label %d: 12345", i), kFont, 14 + i);
        l->setPosition(80 + (i % 5) * 120.0f, win.height - 20 - (i / 5) * 30.0f);
        scene->addChild(l);
        labels.push_back(l);
    }
    d->runWithScene(scene);
    unsigned frame = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        ++frame;
        for (size_t i = 0; i < strips.size(); ++i) {
            float speed = i < kStripItems ? 0.5f : 1.0f;
            strips[i]->setPositionX(std::fmod((i % kStripItems) * 128.0f - frame * speed, 768.0f) - 64);
        }
        for (int i = 0; i < kSprites; ++i) {
            SpriteState st = spriteAt(i, frame);
            sprites[i]->setPosition(st.x, st.y);
            sprites[i]->setRotation(st.rotation);
            sprites[i]->setScale(st.scale, std::fabs(st.scale));
            sprites[i]->setOpacity(st.opacity);
        }
        labels[0]->setString(formatString("Score %u", frame));
        sh.renderer->beginFrame(Color4B(0, 0, 0, 255));
        d->mainLoop(1.0f / 60.0f);
        sh.renderer->flush();
        finishFrame(sh.renderer->getSDLRenderer());
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["draw_calls"] = sh.renderer->getDrawCallCount();
    report(state, ms, "engine");
    d->reset();
}

void BM_BareSDL(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no renderer");
        return;
    }
    Shared& sh = shared();
    SDL_Renderer* r = sh.renderer->getSDLRenderer();
    const float px = 2;  // pixels per point
    SDL_Texture* bg = sh.background->getSDLTexture(r);
    SDL_Texture* strip1 = sh.strip1->getSDLTexture(r);
    SDL_Texture* strip2 = sh.strip2->getSDLTexture(r);
    SDL_Texture* sheet = sh.sheet->getSDLTexture(r);
    for (SDL_Texture* t : {bg, strip1, strip2, sheet}) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    if (!TTF_WasInit()) TTF_Init();
    std::vector<TTF_Font*> fonts;
    std::vector<SDL_Texture*> labels;
    std::vector<SDL_Rect> labelRects;
    for (int i = 0; i < kLabels; ++i) {
        TTF_Font* f = TTF_OpenFont(kFont, (14 + i) * 2);
        fonts.push_back(f);
        std::string text = formatString("Label %d: 12345", i);
        SDL_Surface* s = f ? TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
        labels.push_back(s ? SDL_CreateTextureFromSurface(r, s) : nullptr);
        float cx = (80 + (i % 5) * 120.0f) * px, cy = kHeight - (360 - 20 - (i / 5) * 30.0f) * px;
        labelRects.push_back(s ? SDL_Rect{static_cast<int>(cx - s->w / 2), static_cast<int>(cy - s->h / 2), s->w, s->h}
                               : SDL_Rect{});
        if (s) SDL_FreeSurface(s);
    }
    unsigned frame = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        ++frame;
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_RenderCopy(r, bg, nullptr, nullptr);
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < kStripItems; ++i) {
                float speed = k == 0 ? 0.5f : 1.0f;
                float x = std::fmod(i * 128.0f - frame * speed, 768.0f) - 64;
                SDL_Texture* t = k == 0 ? strip1 : strip2;
                float h = k == 0 ? 128.0f : 96.0f;
                SDL_FRect dst{x * px, kHeight - ((k == 0 ? 60.0f : 0.0f) + h) * px, 256 * px, h * px};
                SDL_RenderCopyF(r, t, nullptr, &dst);
            }
        for (int i = 0; i < kSprites; ++i) {
            SpriteState st = spriteAt(i, frame);
            float size = 16 * std::fabs(st.scale) * px;
            SDL_Rect src{(st.cell % 8) * 16, (st.cell / 8) * 16, 16, 16};
            SDL_FRect dst{st.x * px - size / 2, kHeight - st.y * px - size / 2, size, size};
            SDL_SetTextureAlphaMod(sheet, st.opacity);
            SDL_RenderCopyExF(r, sheet, &src, &dst, st.rotation, nullptr,
                              st.scale < 0 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        }
        SDL_SetTextureAlphaMod(sheet, 255);
        // The changing score label is rendered again each frame, as the engine does.
        if (fonts[0]) {
            std::string text = formatString("Score %u", frame);
            SDL_Surface* s = TTF_RenderUTF8_Blended(fonts[0], text.c_str(), SDL_Color{255, 255, 255, 255});
            if (s) {
                if (labels[0]) SDL_DestroyTexture(labels[0]);
                labels[0] = SDL_CreateTextureFromSurface(r, s);
                labelRects[0].w = s->w;
                labelRects[0].h = s->h;
                SDL_FreeSurface(s);
            }
        }
        for (int i = 0; i < kLabels; ++i)
            if (labels[i]) SDL_RenderCopy(r, labels[i], nullptr, &labelRects[i]);
        finishFrame(r);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    for (SDL_Texture* t : labels)
        if (t) SDL_DestroyTexture(t);
    for (TTF_Font* f : fonts)
        if (f) TTF_CloseFont(f);
    report(state, ms, "bare_sdl");
}

BENCHMARK(BM_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareSDL)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    auto& m = medians();
    if (m.count("engine") && m.count("bare_sdl")) {
        std::printf("\nrenderer: %s, %dx%d\n", shared().mode.c_str(), kWidth, kHeight);
        std::printf("engine   median %.3f ms = %.3f of 16.7 ms\n", m["engine"], m["engine"] / kBudgetMs);
        std::printf("bare SDL median %.3f ms = %.3f of 16.7 ms\n", m["bare_sdl"], m["bare_sdl"] / kBudgetMs);
        std::printf("ratio engine / bare SDL = %.2f\n", m["engine"] / m["bare_sdl"]);
    }
    Director::getInstance()->setRenderer(nullptr);
    shared().renderer.reset();
    if (shared().window) SDL_DestroyWindow(shared().window);
    benchmark::Shutdown();
    return 0;
}

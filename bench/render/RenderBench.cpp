// A busy 1280 × 720 frame drawn two ways in the same run: through the engine (scene graph,
// sprites, labels, the batching SDL renderer) and as the same quads through bare SDL batched the
// same way (bench/anchors/SdlScreen: one SDL_RenderGeometry per run of quads on one texture,
// labels as ready textures, one label re-rendered per frame in both).
// The screen: a far background, two parallax strips, 300 moving, turning, scaled, translucent
// sprites and 10 labels. With a display it uses SDL's OpenGL renderer in a window (run it under
// `xvfb-run -a` for Mesa's llvmpipe), without one SDL's software renderer off screen.
//
// Each benchmark reports the median frame time in ms and as a fraction of the 16.7 ms budget;
// BM_Interleaved draws the two sides in turn, frame by frame, so that the machine's load falls on
// both alike. The end of the run prints the medians and the ratio ours ÷ bare SDL, and with
// --json-goal one line {"goal":"draw-vs-sdl",...} (from the interleaved run) for scripts/bench.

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
#include <type_traits>
#include <vector>

#include "SdlScreen.h"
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
constexpr int kSprites = kbanchor::kScreenSprites, kLabels = kbanchor::kScreenLabels,
              kStripItems = kbanchor::kScreenStripItems;
constexpr double kBudgetMs = 1000.0 / 60.0;
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Made once by setUp() and used by both benchmarks, so they draw with one renderer and one set of
// textures; main() takes the renderer and window down.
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

// Fills the texture from a fixed formula, so each run draws the same pixels: with seed 1 the pixel
// at (10, 0) is 110, 90, 30. From seed 3 on, one in five of the 8 × 8 blocks along a row is fully
// transparent, such as those at x = 0 and x = 40 in the top row.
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

// Does its work once: later calls return at the first check. After a failure there is still no
// renderer, so the next call tries again.
bool setUp() {
    Shared& s = shared();
    if (s.renderer) return true;
    setLogLevel(LogLevel::Warn);
    const char* display = std::getenv("DISPLAY");
    // A missing display, a failed video start, no window or no OpenGL renderer all lead to the
    // off-screen renderer below; only when that fails too does setUp() give up.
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

// Where sprite i is in frame f: both paths use the anchor's.
using SpriteState = kbanchor::ScreenSprite;
SpriteState spriteAt(int i, unsigned frame) { return kbanchor::screenSpriteAt(i, frame); }

// Carries the results from the benchmarks to main(). A benchmark function can be called several
// times, and the last call's median is the one kept.
std::map<std::string, double>& medians() {
    static std::map<std::string, double> m;
    return m;
}

// Sorts the caller's samples in place. With an even count the upper of the two middle values is
// taken: index 2 of 4. Without samples nothing is stored, and main() then leaves out the
// comparison. A median of 5 ms gives a budget_frac of 0.3.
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
    // The pixel is read before presenting, because the back buffer's content is not defined
    // afterwards. Both benchmarks end their frames here, so the wait and the present count equally
    // in each.
    uint32_t pixel = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    SDL_RenderPresent(r);
}

/// The busy screen through the engine: scene graph, sprites, labels, the batching renderer.
class EngineScreen {
public:
    EngineScreen() {
        Shared& sh = shared();
        Director* d = Director::getInstance();
        d->reset();
        Size win = d->getVisibleSize();
        Scene* scene = Scene::create();
        Sprite* bg = Sprite::createWithTexture(sh.background.get());
        bg->setAnchorPoint(Vec2::ZERO);
        bg->setScale(win.width / bg->getContentSize().width, win.height / bg->getContentSize().height);
        scene->addChild(bg);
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
        for (int i = 0; i < kSprites; ++i) {
            SpriteState st = spriteAt(i, 0);
            Sprite* s =
                Sprite::createWithTexture(sh.sheet.get(), Rect((st.cell % 8) * 16.0f, (st.cell / 8) * 16.0f, 16, 16));
            scene->addChild(s);
            sprites.push_back(s);
        }
        for (int i = 0; i < kLabels; ++i) {
            Label* l = Label::createWithTTF(formatString("Label %d: 12345", i), kFont, 14 + i);
            l->setPosition(80 + (i % 5) * 120.0f, win.height - 20 - (i / 5) * 30.0f);
            scene->addChild(l);
            labels.push_back(l);
        }
        d->runWithScene(scene);
    }
    ~EngineScreen() { Director::getInstance()->reset(); }
    EngineScreen(const EngineScreen&) = delete;
    EngineScreen& operator=(const EngineScreen&) = delete;

    /// Frame `frame`: moved, drawn, and waited for.
    void draw(unsigned frame) {
        Shared& sh = shared();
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
        Director::getInstance()->mainLoop(1.0f / 60.0f);
        sh.renderer->flush();
        finishFrame(sh.renderer->getSDLRenderer());
    }

private:
    std::vector<Sprite*> strips, sprites;
    std::vector<Label*> labels;
};

/// The same screen through bare SDL (bench/anchors/SdlScreen). Its background covers the screen
/// solid, so, like the engine's renderer, it does not clear first.
class BareScreen {
public:
    BareScreen() : screen(shared().renderer->getSDLRenderer(), textures(), kFont, 2) {}
    void draw(unsigned frame) {
        screen.draw(frame);
        finishFrame(shared().renderer->getSDLRenderer());
    }

private:
    static kbanchor::ScreenTextures textures() {
        Shared& sh = shared();
        SDL_Renderer* r = sh.renderer->getSDLRenderer();
        kbanchor::ScreenTextures t;
        t.background = sh.background->getSDLTexture(r);
        t.strip1 = sh.strip1->getSDLTexture(r);
        t.strip2 = sh.strip2->getSDLTexture(r);
        t.sheet = sh.sheet->getSDLTexture(r);
        return t;
    }
    kbanchor::BareSdlScreen screen;
};

double millisSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

/// One side alone: the same busy screen drawn every frame, each frame's milliseconds kept under `name`.
template <class Screen> void drawAlone(benchmark::State& state, const char* name) {
    if (!setUp()) {
        state.SkipWithError("no renderer");
        return;
    }
    Screen screen;
    unsigned frame = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        screen.draw(++frame);
        ms.push_back(millisSince(t0));
    }
    if constexpr (std::is_same_v<Screen, EngineScreen>)
        state.counters["draw_calls"] = shared().renderer->getDrawCallCount();
    report(state, ms, name);
}

void BM_Engine(benchmark::State& state) { drawAlone<EngineScreen>(state, "engine"); }
void BM_BareSDL(benchmark::State& state) { drawAlone<BareScreen>(state, "bare_sdl"); }

/// Both, frame by frame in turn (which goes first alternates), so a change in the machine's load
/// falls on both sides alike: the figures the goal line quotes.
void BM_Interleaved(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no renderer");
        return;
    }
    EngineScreen engine;
    BareScreen bare;
    unsigned frame = 0;
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        ++frame;
        for (int side = 0; side < 2; ++side) {
            const bool engineSide = (side == 0) == (frame % 2 == 0);
            auto t0 = std::chrono::steady_clock::now();
            if (engineSide) engine.draw(frame);
            else bare.draw(frame);
            (engineSide ? ours : theirs).push_back(millisSince(t0));
        }
    }
    report(state, theirs, "bare_sdl_interleaved");
    report(state, ours, "engine_interleaved");
    state.counters["bare_median_ms"] = medians()["bare_sdl_interleaved"];
}

BENCHMARK(BM_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareSDL)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Interleaved)->Unit(benchmark::kMillisecond)->MinTime(4.0);

}  // namespace

int main(int argc, char** argv) {
    bool jsonGoal = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--json-goal") {
            jsonGoal = true;
            for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
            --argc;
            break;
        }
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
    if (m.count("engine_interleaved") && m.count("bare_sdl_interleaved")) {
        const double ours = m["engine_interleaved"], bare = m["bare_sdl_interleaved"];
        std::printf("interleaved: engine %.3f ms, bare SDL %.3f ms, ratio %.2f\n", ours, bare, ours / bare);
        if (jsonGoal)
            std::printf(
                "{\"goal\":\"draw-vs-sdl\",\"ours\":%.3f,\"anchor\":%.3f,\"ratio\":%.3f,\"unit\":\"ms/frame\","
                "\"renderer\":\"%s\",\"interleaved\":true}\n",
                ours, bare, ours / bare, shared().mode.c_str());
    }
    Director::getInstance()->setRenderer(nullptr);
    shared().renderer.reset();
    if (shared().window) SDL_DestroyWindow(shared().window);
    benchmark::Shutdown();
    return 0;
}

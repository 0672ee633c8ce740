// A level's worth of animated skeletons: 40 nodes of 12 bones and 12 slots, each keyed on every
// bone (rotate, translate, scale with bezier curves) plus colour and attachment keys, updated and
// drawn once per frame through the director, as the game's frame does. The renderer only counts
// what it is sent, so the figure is the runtime's own cost. Also: parsing one such skeleton.
//
//   bench-skeleton --benchmark_repetitions=15 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/Director.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"
#include "skeleton/SkeletonAnimation.h"
#include "skeleton/SkeletonJson.h"

namespace {

// Builds a synthetic skeleton and atlas in memory, then times two things: director frames over
// many nodes sharing that skeleton, and the JSON parse alone. The JSON text and the atlas text
// must agree on the region names r0 to r3, since the attachments are looked up by them. In the
// frame benchmark the nodes draw into a renderer that adds up vertices, and the director holds a
// plain pointer to it, so it is detached before the function returns.
constexpr int kBones = 12;
constexpr int kNodes = 40;

std::string skeletonJson() {
    std::string o = "{\"skeleton\":{\"spine\":\"3.8.99\"},\"bones\":[{\"name\":\"root\"}";
    // The first three bones hang from the root and each later one from the bone three before it,
    // which gives three chains: b4 is a child of b1, b7 of b4 and b10 of b7. Parents are therefore
    // written before their children.
    for (int i = 1; i < kBones; ++i)
        o += kb::formatString(",{\"name\":\"b%d\",\"parent\":\"%s\",\"length\":40,\"x\":%d,\"y\":20,\"rotation\":%d}",
                              i, i < 4 ? "root" : kb::formatString("b%d", i - 3).c_str(), (i % 3) * 10, i * 7);
    o += "],\"slots\":[";
    for (int i = 0; i < kBones; ++i)
        o += kb::formatString("%s{\"name\":\"s%d\",\"bone\":\"%s\",\"attachment\":\"r%d\"}", i ? "," : "", i,
                              i ? kb::formatString("b%d", i).c_str() : "root", i % 4);
    o += "],\"skins\":[{\"name\":\"default\",\"attachments\":{";
    // Every slot gets all four attachments, so an attachment key may name any of r0 to r3 on any
    // slot.
    for (int i = 0; i < kBones; ++i) {
        o += kb::formatString("%s\"s%d\":{", i ? "," : "", i);
        for (int r = 0; r < 4; ++r)
            o += kb::formatString("%s\"r%d\":{\"x\":8,\"y\":4,\"rotation\":10,\"width\":64,\"height\":32}",
                                  r ? "," : "", r);
        o += "}";
    }
    o += "}}],\"animations\":{\"run\":{\"bones\":{";
    for (int i = 0; i < kBones; ++i) {
        o += kb::formatString("%s\"%s\":{", i ? "," : "", i ? kb::formatString("b%d", i).c_str() : "root");
        // The last key of each bone timeline repeats the values of the first, so the looped
        // animation does not jump at the one-second mark.
        o += "\"rotate\":[{\"time\":0,\"angle\":0,\"curve\":0.25,\"c2\":0,\"c3\":0.75,\"c4\":1},{\"time\":0.25,"
             "\"angle\":20},"
             "{\"time\":0.5,\"angle\":-15},{\"time\":0.75,\"angle\":5},{\"time\":1,\"angle\":0}],";
        o += "\"translate\":[{\"time\":0,\"x\":0,\"y\":0},{\"time\":0.5,\"x\":6,\"y\":-4},{\"time\":1,\"x\":0,\"y\":0}]"
             ",";
        o +=
            "\"scale\":[{\"time\":0,\"x\":1,\"y\":1},{\"time\":0.5,\"x\":1.1,\"y\":0.9},{\"time\":1,\"x\":1,\"y\":1}]}";
    }
    // Slot s2 starts on r2 (2 % 4), switches to r1 at 0.5 s and returns to r2 at 0.9 s, so each
    // loop has real attachment changes.
    o += "},\"slots\":{\"s1\":{\"color\":[{\"time\":0,\"color\":\"ffffffff\"},{\"time\":1,\"color\":\"ff8080ff\"}]},"
         "\"s2\":{\"attachment\":[{\"time\":0.5,\"name\":\"r1\"},{\"time\":0.9,\"name\":\"r2\"}]}}}}}";
    return o;
}

kb::Atlas* atlas() {
    std::string text = "\npage.png\nsize: 256,128\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    // The regions lie side by side, at x = 0, 64, 128 and 192, and together fill the 256-pixel
    // width of the page.
    for (int r = 0; r < 4; ++r)
        text += kb::formatString(
            "r%d\n  rotate: false\n  xy: %d, 0\n  size: 64, 32\n  orig: 64, 32\n  offset: 0, 0\n  index: -1\n", r,
            r * 64);
    auto* cache = kb::TextureCache::getInstance();
    // The page exists only in the cache, under the directory and page name that the atlas is
    // created with. The check lets both benchmarks call this function without making the texture
    // twice.
    if (!cache->getTextureForKey("/bench-skeleton/page.png")) {
        std::vector<uint8_t> px(256 * 128 * 4, 255);
        cache->addTexture(kb::Texture2D::createWithRGBA(px.data(), 256, 128), "/bench-skeleton/page.png");
    }
    return kb::Atlas::createWithText(text, "/bench-skeleton", "bench.atlas");
}

class CountingRenderer : public kb::Renderer {
public:
    void drawSolidRect(const kb::DrawContext&, const kb::Rect&, const kb::Color4B&) override {}
    void drawTriangles(kb::Texture2D*, const kb::Vertex* vertices, size_t vertexCount, const uint16_t*, size_t,
                       kb::BlendMode) override {
        vertexTotal += vertexCount;
        // Reading the last vertex makes the vertex data an observed result. The test is needed
        // because vertexCount - 1 would wrap around for an empty batch.
        if (vertexCount) benchmark::DoNotOptimize(vertices[vertexCount - 1].position.x);
    }
    size_t vertexTotal = 0;
};

void BM_UpdateAndDraw40Skeletons(benchmark::State& state) {
    kb::setLogLevel(kb::LogLevel::Warn);
    kb::Director* director = kb::Director::getInstance();
    director->reset();
    CountingRenderer renderer;
    director->setRenderer(&renderer);
    kb::Scene* scene = kb::Scene::create();
    director->runWithScene(scene);
    kb::SkeletonJson reader(atlas());
    reader.setScale(0.25f);
    // Parsed once and shared by all nodes, so parsing is not part of the frame time.
    kb::RefPtr<kb::SkeletonData> data = reader.readSkeletonData(skeletonJson(), "bench.json");
    for (int i = 0; i < kNodes; ++i) {
        auto* node = kb::SkeletonAnimation::createWithData(data.get());
        node->setPosition(static_cast<float>(i * 16), 100);
        if (i % 2) node->setScaleX(-1);
        // Nodes whose index is a multiple of 3 (14 of the 40) get -45 and the other 26 get -44, so
        // neighbours in the child list differ in global order.
        node->setGlobalZOrder(i % 3 ? -44.f : -45.f);
        scene->addChild(node);
        kb::TrackEntry* entry = node->setAnimation(0, "run", true);
        // Speeds run from 0.80 for node 0 to 1.19 for node 39, so the nodes drift apart and do not
        // all sample the same animation time.
        entry->setTimeScale(0.8f + 0.01f * i);
    }
    // This first frame is left out of the timing, but its vertices are counted, hence the
    // iterations() + 1 in the average below.
    director->mainLoop(1 / 60.f);
    for (auto _ : state) director->mainLoop(1 / 60.f);
    state.counters["vertices/frame"] =
        benchmark::Counter(static_cast<double>(renderer.vertexTotal) / (state.iterations() + 1));
    director->reset();
    director->setRenderer(nullptr);
}
BENCHMARK(BM_UpdateAndDraw40Skeletons)->Unit(benchmark::kMicrosecond);

void BM_ParseSkeleton(benchmark::State& state) {
    kb::setLogLevel(kb::LogLevel::Warn);
    kb::RefPtr<kb::Atlas> pages = atlas();
    std::string json = skeletonJson();
    for (auto _ : state) {
        kb::SkeletonJson reader(pages.get());
        reader.setScale(0.25f);
        kb::RefPtr<kb::SkeletonData> data = reader.readSkeletonData(json, "bench.json");
        benchmark::DoNotOptimize(data.get());
        // Emptied in every iteration so that autoreleased objects do not pile up over the run. The
        // RefPtr outside the loop keeps the atlas alive through it.
        kb::AutoreleasePool::getInstance().clear();
    }
}
BENCHMARK(BM_ParseSkeleton)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Loading a 400-column generated level (ground floor, rocks, weak-rock rows, ledges, slopes,
// pits with death lines), then moving the camera across all of it at the hero's top speed,
// 250/60 points a frame, with the streaming step each frame: before the level starts (no
// bodies for map objects) and after (bodies made as objects stream in).
//
//   bench-map --benchmark_repetitions=5
//
// Each benchmark times its own samples (manual time) and reports their median as a counter:
// load_median_ms for a load, frame_median_us for one streaming step. Most frames bring no new
// column; column_frame_median_us is the median of the frames in which one enters or leaves.
// peak_live_objects is the most GameObject children the map held at once during a crossing
// (hero, invisible rocks and background tiles included).
//
// Headless: the sprite frames are plain stand-ins made in memory and there are no skeleton
// files, so objects that would carry a skeleton look for its files and go on without one; the
// costs below include those failed look-ups and exclude building skeletons.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "BenchLevel.h"
#include "map/SimpleMap.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

const std::string& levelFile(int columns) {
    static std::string file;
    static int written = 0;
    if (written != columns) {
        kbbench::LevelPlan plan;
        plan.columns = columns;
        file = kbbench::writeLevel(plan);
        written = columns;
    }
    return file;
}

/// createWithTileMapFile + loadMap (with adding the map to its host layer in between).
void BM_LoadLevel(benchmark::State& state) {
    const std::string& file = levelFile(static_cast<int>(state.range(0)));
    kbbench::BenchScene scene;
    std::vector<double> samples;
    int records = 0, liveAfterLoad = 0;
    for (auto _ : state) {
        scene.unload();
        Clock::time_point t0 = Clock::now();
        kobrisk::SimpleMap* map = scene.load(file);
        double seconds = secondsSince(t0);
        if (!map || !map->isLoaded()) {
            state.SkipWithError("the level was not read");
            break;
        }
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
        liveAfterLoad = map->countLiveObjects();
        records = 0;
        for (int c = 0; c < map->getColumnCount(); ++c)
            for (int r = 0; r < map->getRowCount(); ++r)
                records += static_cast<int>(map->getCell(r, c)->objects.size());
    }
    state.counters["load_median_ms"] = kbbench::percentile(samples, 0.5) * 1e3;
    state.counters["records_waiting"] = records;
    state.counters["live_after_load"] = liveAfterLoad;
}
BENCHMARK(BM_LoadLevel)->Arg(400)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

/// The camera crosses the whole level once per iteration; only updateVisibleTerrainArea is
/// timed, the engine's frame (release pool, actions) runs between. The second argument 1 starts
/// the level first, so streamed-in objects make their bodies as they do in play (the world is
/// not stepped); with 0 the breakable tiles schedule their deferred bodies instead.
void BM_StreamAcrossLevel(benchmark::State& state) {
    const std::string& file = levelFile(static_cast<int>(state.range(0)));
    const bool started = state.range(1) != 0;
    kbbench::BenchScene scene;
    std::vector<double> frames, columnFrames;  // every frame; those where a column enters or leaves
    int peak = 0, atStart = 0, atEnd = 0;
    for (auto _ : state) {
        kobrisk::SimpleMap* map = scene.load(file);
        if (!map || !map->isLoaded()) {
            state.SkipWithError("the level was not read");
            break;
        }
        if (started) scene.start();
        atStart = map->countLiveObjects();
        peak = std::max(peak, atStart);
        const float lowest = map->getVisibleSize().width - map->getMapWidth();
        double crossing = 0;
        int range[4] = {};
        map->computeVisibleIndex(range[0], range[1], range[2], range[3]);
        for (float x = map->getPositionX(); x > lowest;) {
            x = std::max(x - kbbench::kTopSpeedPerFrame, lowest);
            map->setPositionX(x);
            int now[4] = {};
            map->computeVisibleIndex(now[0], now[1], now[2], now[3]);
            const bool columnChanges = !std::equal(now, now + 4, range);
            std::copy(now, now + 4, range);
            Clock::time_point t0 = Clock::now();
            map->updateVisibleTerrainArea();
            double seconds = secondsSince(t0);
            crossing += seconds;
            frames.push_back(seconds);
            if (columnChanges) columnFrames.push_back(seconds);
            peak = std::max(peak, map->countLiveObjects());
            scene.engineFrame();
        }
        atEnd = map->countLiveObjects();
        state.SetIterationTime(crossing);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["frames_per_crossing"] = iterations > 0 ? static_cast<double>(frames.size()) / iterations : 0;
    double total = 0;
    for (double f : frames) total += f;
    state.counters["frame_median_us"] = kbbench::percentile(frames, 0.5) * 1e6;
    state.counters["frame_mean_us"] = frames.empty() ? 0 : total / static_cast<double>(frames.size()) * 1e6;
    state.counters["frame_p99_us"] = kbbench::percentile(frames, 0.99) * 1e6;
    state.counters["frame_max_us"] = kbbench::percentile(frames, 1.0) * 1e6;
    state.counters["column_frame_median_us"] = kbbench::percentile(columnFrames, 0.5) * 1e6;
    state.counters["peak_live_objects"] = peak;
    state.counters["live_at_start"] = atStart;
    state.counters["live_at_end"] = atEnd;
}
BENCHMARK(BM_StreamAcrossLevel)
    ->Args({400, 0})
    ->Args({400, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

}  // namespace

BENCHMARK_MAIN();

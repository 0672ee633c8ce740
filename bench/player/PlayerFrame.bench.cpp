// The hero's level in steady running, whole frames as the game runs them: the three physics
// steps, SimpleMap::run() (his movement step and the balancing after it: support, streaming,
// object updates, camera, death check) and the engine's frame. The figure is the whole frame;
// run() alone is reported beside it.
//
//   bench-player --benchmark_repetitions=5
//
// Counters: frame_median_ns and frame_p99_ns are whole frames; run_median_ns is run() alone;
// allocs_per_frame is operator new calls per whole frame (it should be 0 in steady running) and
// allocs_in_run_per_frame those inside run(). On levels with tiles the frames in which a column
// enters or leaves the view are also reported apart (allocs_per_streaming_frame,
// allocs_per_other_frame, whole frames). KOBRISK_ALLOC_TRACE=N prints where the first N counted
// allocations come from.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "AllocationCounter.h"
#include "BenchLevel.h"
#include "map/SimpleMap.h"
#include "physics/PhysicsBody.h"
#include "player/Player.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWarmUpFrames = 120;  // up to top speed, first screen settled
constexpr int kFrames = 3000;       // 50 s of running, about 390 columns

struct VisibleRange {
    int minColumn = 0, maxColumn = 0, maxRow = 0, minRow = 0;
    bool operator==(const VisibleRange&) const = default;
};

VisibleRange visibleRange(const kobrisk::SimpleMap& map) {
    VisibleRange r;
    map.computeVisibleIndex(r.minColumn, r.maxColumn, r.maxRow, r.minRow);
    return r;
}

void runHero(benchmark::State& state, const kbbench::LevelPlan& plan) {
    kbbench::BenchScene scene;
    kobrisk::SimpleMap* map = scene.load(kbbench::writeLevel(plan));
    if (!map || !map->getPlayer()) {
        state.SkipWithError("no level or no hero");
        return;
    }
    scene.start();
    auto frame = [&] {
        scene.stepPhysics();
        map->run();
        scene.engineFrame();
    };
    for (int i = 0; i < kWarmUpFrames; ++i) frame();

    std::vector<double> samples, runSamples;
    samples.reserve(kFrames);
    runSamples.reserve(kFrames);
    uint64_t allocations = 0, runAllocations = 0, streamingAllocations = 0;
    int streamingFrames = 0, framesInAir = 0;
    // The streaming step inside run() works on the camera the previous frame left: a frame
    // streams when the visible range at its start differs from the one at the previous start.
    VisibleRange previous = visibleRange(*map);
    for (auto _ : state) {
        const VisibleRange current = visibleRange(*map);
        const bool streams = !(current == previous);
        previous = current;
        const uint64_t counted = kbbench::countedAllocations();
        uint64_t inRun = 0;
        Clock::time_point t0 = Clock::now(), t1, t2;
        {
            kbbench::AllocationScope counting;
            scene.stepPhysics();
            t1 = Clock::now();
            const uint64_t beforeRun = kbbench::countedAllocations();
            map->run();
            inRun = kbbench::countedAllocations() - beforeRun;
            t2 = Clock::now();
            scene.engineFrame();
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        const uint64_t made = kbbench::countedAllocations() - counted;
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
        runSamples.push_back(std::chrono::duration<double>(t2 - t1).count());
        allocations += made;
        runAllocations += inRun;
        if (streams) {
            ++streamingFrames;
            streamingAllocations += made;
        }
        if (map->getPlayer()->getPlayerStatus() == kobrisk::STATUS_IN_AIR) ++framesInAir;
        if (map->getIsLevelOver()) {
            state.SkipWithError("the hero's run ended");
            break;
        }
    }
    const double frames = static_cast<double>(samples.size());
    const int otherFrames = static_cast<int>(samples.size()) - streamingFrames;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / frames : 0;
    state.counters["allocs_in_run_per_frame"] = frames ? static_cast<double>(runAllocations) / frames : 0;
    state.counters["frame_median_ns"] = kbbench::percentile(samples, 0.5) * 1e9;
    state.counters["run_median_ns"] = kbbench::percentile(runSamples, 0.5) * 1e9;
    state.counters["frame_p99_ns"] = kbbench::percentile(samples, 0.99) * 1e9;
    state.counters["streaming_frames"] = streamingFrames;
    state.counters["allocs_per_streaming_frame"] =
        streamingFrames ? static_cast<double>(streamingAllocations) / streamingFrames : 0;
    state.counters["allocs_per_other_frame"] =
        otherFrames ? static_cast<double>(allocations - streamingAllocations) / otherFrames : 0;
    state.counters["frames_in_air"] = framesInAir;
    state.counters["end_speed"] =
        map->getPlayer()->getPhysicsBody() ? map->getPlayer()->getPhysicsBody()->getVelocity().x : 0;
}

/// The floor is one long platform and nothing else: the hero's own step and the camera.
void BM_HeroRunOpenFloor(benchmark::State& state) {
    kbbench::LevelPlan plan;
    plan.columns = 1200;
    plan.groundTiles = plan.scenery = plan.pits = false;
    runHero(state, plan);
}
BENCHMARK(BM_HeroRunOpenFloor)->UseManualTime()->Iterations(kFrames)->Unit(benchmark::kNanosecond);

/// Ground tiles under his feet (worn as he runs), rocks, weak-rock rows, ledges and slopes
/// streaming in ahead and out behind.
void BM_HeroRunTiledLevel(benchmark::State& state) {
    kbbench::LevelPlan plan;
    plan.columns = 1200;
    plan.pits = false;
    runHero(state, plan);
}
BENCHMARK(BM_HeroRunTiledLevel)->UseManualTime()->Iterations(kFrames)->Unit(benchmark::kNanosecond);

/// The open floor with a row of spikes high above: the fixed objects' updates each frame.
void BM_HeroRunUnderSpikes(benchmark::State& state) {
    kbbench::LevelPlan plan;
    plan.columns = 1200;
    plan.groundTiles = plan.scenery = plan.pits = false;
    plan.spikes = true;
    runHero(state, plan);
}
BENCHMARK(BM_HeroRunUnderSpikes)->UseManualTime()->Iterations(kFrames)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();

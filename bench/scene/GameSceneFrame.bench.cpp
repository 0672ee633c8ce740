// Frames of a whole level through the real game scene, as the simulator plays them: physics,
// the hero, streaming, the objects and the parallax, without drawing. The level is the scene
// suite's long fixture (about 3,000 frames from start to finish).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "SyntheticInput.h"
#include "app/GameResources.h"
#include "app/GameStartup.h"
#include "audio/SimpleAudioEngine.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/UserDefault.h"
#include "scene/GameScene.h"
#include "scene/LevelScore.h"

namespace {

// Runs a level from a fresh scene for a fixed number of director steps and reports the time per
// run and the frame rate. One guarded setup prepares the process-wide state that later iterations
// reuse: virtual clock, writable directory, recorded audio, screen, game data, resources and map
// override. It must finish before the first scene is created. Each iteration then resets the
// score, builds its scene and tears it down with the timer paused, so the timed part is just the
// loop of steps.
void setUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    kb::setLogLevel(kb::LogLevel::Error);
    kb::Clock::set(std::make_shared<kb::VirtualClock>());
    std::string dir = (std::filesystem::temp_directory_path() / "kobrisk-bench-XXXXXX").string();
    if (mkdtemp(dir.data())) kb::FileUtils::getInstance().setWritablePath(dir);
    kb::UserDefault::getInstance().reload();
    kb::SimpleAudioEngine::getInstance()->useRecorder();
    kobrisk::setUpScreen(KOBRISK_DEFAULT_ASSET_DIR, kb::Size(1280, 720), 4096, 96);
    kobrisk::prepareGameData();
    kobrisk::GameResources::loadLevelResources(1, false);
    kobrisk::GameScene::setTileMapFileOverride(std::string(KOBRISK_SOURCE_DIR) + "/tests/scene/fixtures/long.tmx");
}

void BM_LevelFrames(benchmark::State& state) {
    setUpOnce();
    const int frames = static_cast<int>(state.range(0));
    kb::Director* director = kb::Director::getInstance();
    for (auto _ : state) {
        state.PauseTiming();
        kobrisk::LevelScore::getInstance()->reset();
        director->runWithScene(kobrisk::GameScene::createScene());
        // This zero-length step runs while timing is paused, so the work of the scene's first pass
        // stays out of the figure.
        director->mainLoop(0);
        kobrisk::SyntheticInput input;
        input.tap();
        state.ResumeTiming();
        // A fixed step keeps runs comparable: 3000 steps of 1/60 s play 50 s of game time, however
        // long they take to compute.
        for (int f = 0; f < frames; ++f) director->mainLoop(1.0f / 60.0f);
        state.PauseTiming();
        director->reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * frames);
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LevelFrames)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

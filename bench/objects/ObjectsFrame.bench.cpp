// A screen crowded with every kind of bonus, enemy and projectile — 20 enemies (flies, pandas,
// dragons between invisible rocks, sleeping dogs, spikes, flame roots), 10 bonuses and 5 kunai
// kept in flight, plus the flames the roots shoot — with the game scene's border around it.
//
//   bench-objects --benchmark_repetitions=3
//
// BM_FullFrame times whole frames as the game runs them: the three physics steps (contacts
// resolved inside), the map's frame step after them (support, streaming, the objects' fixed-step
// updates, camera) and the engine's frame (skeleton animations, actions, the release pool); its
// parts are reported apart. In the same run it writes the screen's physics space out every 60
// frames and steps those snapshots with bare Chipmunk (bench/anchors/ChipmunkReplay): the
// bare_chipmunk counters and the ratio full ÷ bare. BM_PhysicsLayerSteps times only our physics
// layer's three steps of the same screen. Counters are medians of the per-frame samples in
// microseconds.

#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <vector>

#include "BenchLevel.h"
#include "ChipmunkReplay.h"
#include "MapFixture.h"
#include "SpaceDump.h"
#include "TestEnvironment.h"
#include "core/FileUtils.h"
#include "model/GameObject.h"
#include "model/PhysicsCategories.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsWorld.h"
#include "player/Player.h"
#include "scene/LevelScore.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

constexpr int kKunai = 5;
constexpr float kKunaiLaneY = 336;  // row 10: nothing else flies there but rising flames
constexpr float kKunaiWrapX = 560;  // thrown again from the left before the border takes them
constexpr int kWarmUpFrames = 120;
constexpr int kSnapshotEvery = 60;  // frames the bare replay steps each snapshot of the space

/// 20 columns × 11 rows, the hero at (1, 1) on a ground floor.
std::string writeScreen() {
    kbtest::TmxBuilder b = kbtest::standardTiles();
    b.tile('m', {"Mutagen", {}, {}, {}});
    b.tile('p', {"Pizza", {}, {}, {}});
    b.tile('F', {"FlyPoison", {{"MoveDirection", "Left"}}, {}, {{"Interval", 0.5f}}});
    b.tile('P', {"DummyPanda", {}, {}, {}});
    b.tile('d', {"CrazyDog", {}, {{"Amount", 1}}, {{"Interval", 1.5f}, {"Timer", 2.0f}}});
    b.tile('v', {"DragonSpike", {}, {}, {{"Interval", 3.0f}}});
    b.tile('s', {"Spike", {{"MoveDirection", "Down"}}, {}, {{"Timer", 2.0f}}});
    b.tile('o', {"FlameRoot", {{"MoveDirection", "Down"}}, {}, {{"Interval", 1.0f}}});
    //                 0         1
    //                 01234567890123456789
    b.layer("Terrain",
            {"", "", "    I     I     I", "", "", "", "", "", "    I     I     I", "", "GGGGGGGGGGGGGGGGGGGG"});
    b.layer("Bonus", {"", "", "", "", "", "", "", " mpmpmpmpmp"});
    b.layer("Enemy", {"", "", "", "            FF", "              FF", "    v     v     v", "", "", "",
                      "   s s sPs Po oPdodd", ""});
    b.layer("Player", {"", "", "", "", "", "", "", "", "", " S", ""});
    return b.write();
}

/// The crowded screen, started, with the border and the kunai in flight.
class CrowdedScreen {
public:
    CrowdedScreen() {
        kb::FileUtils::getInstance().setAssetRoot(kbtest::buildDir() + "/assets");
        kb::FileUtils::getInstance().setSearchPaths({"sd"});
        kbtest::loadObjectFrames();
        map = scene.load(writeScreen());
        if (!map) return;
        kb::Node* host = map->getParent();
        border = kb::Node::create();
        border->setPosition(320, 180);
        if (kb::PhysicsBody* edge = kb::PhysicsBody::createEdgeBox(kb::Size(640 + 64, 360 + 64))) {
            edge->setCategoryBitmask(kobrisk::CATEGORY_BORDER);
            edge->setContactTestBitmask(kobrisk::CONTACT_MASK_BORDER);
            edge->setCollisionBitmask(0);
            border->setPhysicsBody(edge);
        }
        host->addChild(border);
        scene.start();
        kobrisk::LevelScore::getInstance()->changeNumberKunai(1000000);
        for (int i = 0; i < kWarmUpFrames; ++i) frame();
    }

    /// Keeps five kunai in the lane: wraps those far right, throws new ones for those spent.
    void tendKunai() {
        int inFlight = 0;
        for (kobrisk::GameObject* p : map->getProjectiles()) {
            if (p->getObjectType() != kobrisk::TYPE_KUNAI) continue;
            ++inFlight;
            if (p->getPositionX() > kKunaiWrapX) p->setPositionX(40);
        }
        kobrisk::Player* hero = map->getPlayer();
        kb::Vec2 at = hero->getPosition();
        for (; inFlight < kKunai; ++inFlight) {
            hero->setPosition(40.0f + static_cast<float>(inFlight) * 100, kKunaiLaneY);
            map->shoot();
        }
        hero->setPosition(at);
    }

    /// One untimed frame as the game plays it.
    void frame() {
        tendKunai();
        scene.stepPhysics();
        map->balanceAfterCollide(map->getPlayer()->getPosition());
        scene.engineFrame();
    }

    size_t liveObjects() const { return static_cast<size_t>(map->countLiveObjects()); }

    kbbench::BenchScene scene;
    kobrisk::SimpleMap* map = nullptr;
    kb::Node* border = nullptr;
};

void BM_FullFrame(benchmark::State& state) {
    CrowdedScreen screen;
    if (!screen.map) {
        state.SkipWithError("the screen was not built");
        return;
    }
    std::vector<double> full, physics, mapStep, engine;
    size_t projectiles = 0, enemies = 0, bodies = 0;
    std::ostringstream dump;
    kbbench::dumpSpaceHeader(screen.scene.world(), dump);
    int frame = 0;
    for (auto _ : state) {
        screen.tendKunai();
        if (frame++ % kSnapshotEvery == 0) kbbench::dumpSpace(screen.scene.world(), dump, frame);
        Clock::time_point t0 = Clock::now();
        screen.scene.stepPhysics();
        Clock::time_point t1 = Clock::now();
        screen.map->balanceAfterCollide(screen.map->getPlayer()->getPosition());
        Clock::time_point t2 = Clock::now();
        screen.scene.engineFrame();
        Clock::time_point t3 = Clock::now();
        const double p = std::chrono::duration<double>(t1 - t0).count();
        const double m = std::chrono::duration<double>(t2 - t1).count();
        const double e = std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(p + m + e);
        full.push_back(p + m + e);
        physics.push_back(p);
        mapStep.push_back(m);
        engine.push_back(e);
        projectiles += screen.map->getProjectiles().size();
        bodies += screen.scene.world()->getBodyCount();
        enemies += screen.map->getMovingEnemies().size() + screen.map->getSpikes().size();
    }
    // The other side, in the same run: Chipmunk alone stepping the same bodies.
    kbanchor::ChipmunkReplay bare = kbanchor::replayChipmunk(dump.str(), kSnapshotEvery);
    if (!bare.error.empty()) {
        state.SkipWithError(bare.error.c_str());
        return;
    }
    std::vector<double> bareSeconds;
    for (double us : bare.frameMicros) bareSeconds.push_back(us / 1e6);
    const double n = static_cast<double>(full.size());
    const double fullMedian = kbbench::percentile(full, 0.5), bareMedian = kbbench::percentile(bareSeconds, 0.5);
    state.counters["full_frame_median_us"] = fullMedian * 1e6;
    state.counters["physics_median_us"] = kbbench::percentile(physics, 0.5) * 1e6;
    state.counters["map_step_median_us"] = kbbench::percentile(mapStep, 0.5) * 1e6;
    state.counters["engine_frame_median_us"] = kbbench::percentile(engine, 0.5) * 1e6;
    state.counters["bare_chipmunk_median_us"] = bareMedian * 1e6;
    state.counters["full_vs_bare_chipmunk"] = bareMedian > 0 ? fullMedian / bareMedian : 0;
    state.counters["mean_projectiles"] = n > 0 ? static_cast<double>(projectiles) / n : 0;
    state.counters["mean_enemies"] = n > 0 ? static_cast<double>(enemies) / n : 0;
    state.counters["mean_bodies"] = n > 0 ? static_cast<double>(bodies) / n : 0;
}
BENCHMARK(BM_FullFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

/// Our physics layer's three steps alone (not bare Chipmunk: the world's contact dispatch and
/// body sync are in). Argument 0: nothing runs between the frames' steps (the objects stand
/// still in time: no spikes switch, no flames are shot); 1: the engine's frame runs, untimed,
/// between them (skeletons and actions go on; the map's step does not); 2: the engine's frame and
/// the map's step run, untimed, between them — the physics part of a full frame.
void BM_PhysicsLayerSteps(benchmark::State& state) {
    CrowdedScreen screen;
    if (!screen.map) {
        state.SkipWithError("the screen was not built");
        return;
    }
    const int between = static_cast<int>(state.range(0));
    std::vector<double> physics;
    size_t bodies = 0;
    for (auto _ : state) {
        // The kunai still wrap so that the bodies stay those of the crowded screen.
        screen.tendKunai();
        Clock::time_point t0 = Clock::now();
        screen.scene.stepPhysics();
        double p = secondsSince(t0);
        state.SetIterationTime(p);
        physics.push_back(p);
        bodies += screen.scene.world()->getBodyCount();
        if (between >= 2) screen.map->balanceAfterCollide(screen.map->getPlayer()->getPosition());
        if (between >= 1) screen.scene.engineFrame();
    }
    state.counters["physics_median_us"] = kbbench::percentile(physics, 0.5) * 1e6;
    state.counters["mean_bodies"] =
        physics.empty() ? 0 : static_cast<double>(bodies) / static_cast<double>(physics.size());
}
BENCHMARK(BM_PhysicsLayerSteps)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();

/*
 * Generates a synthetic tile level as a map file and plays it in a headless scene for the
 * benchmarks. A plan becomes character rows plus platform and death-line shapes, and the file
 * written from them is what the scene later loads. A caller loads a map, optionally starts it so
 * that bodies exist, then advances frames and physics separately. The global body-creation flag
 * ties these steps together: it stays down through loading and goes up at the start.
 */
#include "BenchLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "MapFixture.h"
#include "TestEnvironment.h"
#include "core/Director.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "core/UserDefault.h"
#include "model/GameObject.h"
#include "physics/PhysicsWorld.h"
#include "scene/LevelScore.h"

namespace kbbench {

namespace {

/// Character rows of one tile layer, addressed with row 0 at the bottom.
class LayerRows {
public:
    LayerRows(int columns, int rows)
        : cells(static_cast<size_t>(rows), std::string(static_cast<size_t>(columns), '.')) {}
    void set(int row, int column, char c) {
        // Rows are stored top first, so of 16 rows, row 0 lands at index 15. Nothing checks the
        // range; scenery writes up to row 10 and so needs at least 11 rows.
        cells[cells.size() - 1 - static_cast<size_t>(row)][static_cast<size_t>(column)] = c;
    }
    const std::vector<std::string>& rows() const { return cells; }

private:
    std::vector<std::string> cells;
};

constexpr int kPitWidth = 3;

// Pits begin at column 60 and repeat every 80: 60 to 62, 140 to 142 and so on. The last test keeps
// them away from the finish.
bool inPit(const LevelPlan& plan, int column) {
    if (!plan.pits || column < 60) return false;
    int offset = (column - 60) % 80;
    return offset < kPitWidth && column + kPitWidth < plan.columns - 10;
}

}  // namespace

std::string writeLevel(const LevelPlan& plan) {
    const int columns = plan.columns, rows = plan.rows;
    kbtest::TmxBuilder b = kbtest::standardTiles();
    b.tile('K', {"Spike", {{"MoveDirection", "Up"}}, {}, {{"Timer", 2.0f}}});
    LayerRows terrain(columns, rows), player(columns, rows), enemy(columns, rows);

    for (int c = 0; c < columns; ++c) {
        const bool pit = inPit(plan, c);
        if (plan.groundTiles && !pit) terrain.set(0, c, 'G');
        if (plan.scenery && c > 6 && c < columns - 10) {
            if (c % 7 == 3 && !pit) terrain.set(1, c, 'R');  // scenery at the hero's feet, no body
            if (c % 5 < 2) {
                terrain.set(9, c, 'R');
                terrain.set(10, c, 'R');
            }
            if (c % 40 >= 10 && c % 40 < 18) terrain.set(4, c, 'W');
            if (c % 50 == 25) terrain.set(2, c, 'I');
        }
        if (plan.spikes && c % 9 == 4 && c > 6) enemy.set(8, c, 'K');  // in view, out of reach
    }
    player.set(1, 2, 'S');
    player.set(1, columns - 4, 'C');
    terrain.set(1, columns - 8, 'L');

    b.layer("Terrain", terrain.rows());
    b.layer("Player", player.rows());
    if (plan.spikes) b.layer("Enemy", enemy.rows());

    // The floor: one rectangle per stretch between pits, a death line across each pit.
    int stretch = 0;
    // Runs one step past the last column to close the final stretch. With 400 columns, the pit at
    // 60 closes a floor of width 60, c skips to 62, and the next stretch starts at 63.
    for (int c = 0; c <= columns; ++c) {
        if (c < columns && !inPit(plan, c)) continue;
        if (c > stretch) b.platformRect(static_cast<float>(stretch), 0, static_cast<float>(c - stretch), 1);
        if (c < columns) {
            b.deathLine(static_cast<float>(c), 0.25f, {{0, 0}, {static_cast<float>(kPitWidth), 0}});
            c += kPitWidth - 1;
        }
        stretch = c + 1;
    }
    if (plan.scenery) {
        for (int c = 20; c + 4 < columns - 10; c += 30) b.platformRect(static_cast<float>(c), 6, 4, 0.5f);
        // Starting at 45 with a step of 100, these 8-column slopes never overlap a pit.
        for (int c = 45; c + 8 < columns - 10; c += 100)
            b.platformLine(static_cast<float>(c), 1, {{0, 0}, {4, 1}, {8, 0}});
    }
    return b.write();
}

double percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    // For 40 samples and p = 0.5 the rank is 20, hence index 19, with no averaging of the middle
    // pair. The clamp lets p = 0 give the smallest sample.
    size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(samples.size())));
    return samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
}

void initHeadless() {
    static bool done = false;
    if (done) return;
    done = true;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Without the sprite sheets and skeleton files every load logs what is missing; keep it quiet.
    if (!std::getenv("KOBRISK_LOG_LEVEL")) kb::setLogLevel(kb::LogLevel::Silent);
    // Set before the reload, which would otherwise run against the previous folder.
    kb::FileUtils::getInstance().setWritablePath(kbtest::makeTempDir("kobrisk-bench-data"));
    kb::UserDefault::getInstance().reload();
}

struct BenchScene::Host : kb::Layer, kobrisk::MapHost {
    void setIsComplete(bool) override {}
    void displayTutorial(int) override {}
};

BenchScene::BenchScene() {
    initHeadless();
    kb::Director* director = kb::Director::getInstance();
    director->reset();
    director->setFrameSize(kb::Size(1280, 720));  // visible 640 × 360
    kbtest::loadFixtureFrames();
    kobrisk::GameObject::physicBodyCreatable = false;
    _scene = kb::createSceneWithPhysics();
    _world = _scene->getPhysicsWorld();
    _world->setGravity(kb::Vec2(0, -2656.25f));
    // Keeps engineFrame from advancing the physics; time passes there through stepPhysics.
    _world->setAutoStep(false);
    _host = kb::createAutoreleased<Host>();
    _scene->addChild(_host);
    director->runWithScene(_scene);
    // One frame lets the director take up the scene before a map is loaded.
    director->mainLoop(kFrame);
}

BenchScene::~BenchScene() {
    kobrisk::GameObject::physicBodyCreatable = false;
    kb::Director::getInstance()->reset();
}

kobrisk::SimpleMap* BenchScene::load(const std::string& file) {
    unload();
    kobrisk::LevelScore::getInstance()->reset();
    // Needed even after unload, which returns early without a map and would leave the flag raised
    // by an earlier start.
    kobrisk::GameObject::physicBodyCreatable = false;
    _map = kobrisk::SimpleMap::createWithTileMapFile(file);
    if (!_map) return nullptr;
    _host->addChild(_map);
    _map->loadMap();
    return _map;
}

void BenchScene::unload() {
    if (!_map) return;
    _map->removeFromParentAndCleanup(true);
    _map = nullptr;
    kobrisk::GameObject::physicBodyCreatable = false;
    // Runs a frame now so that releasing the old map isn't charged to the next timed load.
    engineFrame();
}

void BenchScene::start() {
    kobrisk::GameObject::physicBodyCreatable = true;
    if (_map) _map->createBody();
}

void BenchScene::stepPhysics() {
    // Three steps of 1/180 s add up to kFrame, so change them together.
    for (int i = 0; i < 3; ++i) _world->step(1.0f / 180.0f);
}

void BenchScene::engineFrame() { kb::Director::getInstance()->mainLoop(kFrame); }

}  // namespace kbbench

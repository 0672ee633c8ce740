#pragma once
// What the map and hero benchmarks share: a generated level file, and a headless running scene
// with a physics world stepped by hand, a host layer and the map in it (the way the map tests
// play a level, without GoogleTest).

#include <string>
#include <vector>

#include "map/SimpleMap.h"

namespace kb {
class PhysicsWorld;
class Scene;
}  // namespace kb

namespace kbbench {

/// One game frame in seconds, and the hero's top speed in points per frame.
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kTopSpeedPerFrame = 250.0f / 60.0f;

/// What a generated level holds besides its floor.
struct LevelPlan {
    int columns = 400;
    int rows = 16;
    bool groundTiles = true;  // the floor drawn with ground tiles (else only its platform)
    bool scenery = true;      // rocks, weak-rock rows, ledges, slopes and invisible rocks
    bool pits = true;         // gaps in the floor with a death line across each
    bool spikes = false;      // spikes on row 8: in view, out of the running hero's reach
};

/// Writes the level into a fresh temp folder (removed at exit) and returns the file's path.
/// The hero starts at column 2, row 1; the finish is four columns before the right edge.
std::string writeLevel(const LevelPlan& plan);

/// The p-th fraction (0.5 the median) of the samples, by nearest rank; 0 for none.
double percentile(std::vector<double> samples, double p);

/// Once per process: headless audio, a private writable folder, quiet logs.
void initHeadless();

/// A running scene that holds one map at a time.
class BenchScene {
public:
    BenchScene();
    ~BenchScene();
    BenchScene(const BenchScene&) = delete;
    BenchScene& operator=(const BenchScene&) = delete;

    /// createWithTileMapFile, added to the host, then loadMap; null when the file was not read.
    kobrisk::SimpleMap* load(const std::string& file);
    /// Removes the map and drains the release pool.
    void unload();
    /// The level starts: bodies may be made, the hero gets his body.
    void start();
    /// The three physics steps of a frame.
    void stepPhysics();
    /// The engine's part of a frame: actions, scheduled updates, the release pool.
    void engineFrame();
    kobrisk::SimpleMap* map() const { return _map; }
    kb::PhysicsWorld* world() const { return _world; }

private:
    struct Host;
    kb::Scene* _scene = nullptr;
    kb::PhysicsWorld* _world = nullptr;
    Host* _host = nullptr;
    kobrisk::SimpleMap* _map = nullptr;
};

}  // namespace kbbench

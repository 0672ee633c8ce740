#pragma once
// Small level files written for a test, and a running physics scene to play them in.
//
// A level is drawn as rows of characters per tile layer (top row first); each character names a
// tile of the fixture's tile set. Objects are given in cells (1 cell = 128 file pixels = 32 points).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/Director.h"
#include "core/Scene.h"
#include "map/SimpleMap.h"
#include "model/GameTypes.h"

namespace kb {
class PhysicsWorld;
}

namespace kbtest {

constexpr float kFrame = 1.0f / 60.0f;

/// A tile of the fixture tile set: its "ObjectType" and other typed properties.
struct FixtureTile {
    std::string objectType;
    std::map<std::string, std::string> strings;
    std::map<std::string, int> ints;
    std::map<std::string, float> floats;
};

class TmxBuilder {
public:
    TmxBuilder();
    /// Registers the tile a character stands for (space and '.' are empty).
    TmxBuilder& tile(char c, FixtureTile t);
    /// A tile layer from rows, top row first; all layers must have the same size.
    TmxBuilder& layer(const std::string& name, const std::vector<std::string>& rows);
    /// A "Platforms" rectangle in cells: (column, row from the bottom, width, height).
    TmxBuilder& platformRect(float column, float row, float width, float height, const std::string& type = "");
    /// A "Platforms" polyline starting at (column, row from the bottom) with points in cells
    /// relative to it (y up).
    TmxBuilder& platformLine(float column, float row, const std::vector<std::pair<float, float>>& points);
    TmxBuilder& deathLine(float column, float row, const std::vector<std::pair<float, float>>& points);
    std::string xml() const;
    /// Writes the file into a fresh temp folder and returns its path.
    std::string write(const std::string& name = "Level1.tmx") const;

private:
    struct Object {
        std::string group;
        float x, y, w, h;  // file pixels, y down from the map top
        std::string type;
        std::vector<std::pair<float, float>> points;
    };
    int width() const;
    int height() const;
    std::map<char, int> _ids;
    std::vector<FixtureTile> _tiles;
    std::vector<std::pair<std::string, std::vector<std::string>>> _layers;
    std::vector<Object> _objects;
};

/// The tiles most tests use: G ground_1 (amount 1), W weak rock, R rock, S start, C complete,
/// L complete line, I invisible, T tutorial 1, D depth.
TmxBuilder standardTiles();

/// Frames the map objects and the hero need, made in memory: "player.png" 24 × 40,
/// "BLANK.png"/"TRANSPARENT.png" 32 × 32, "ground_N.png"/"weakrock_N.png" 32 × 64, "rock_N.png" 32 × 32.
void loadFixtureFrames();
/// The enemies', bonuses' and projectiles' frames at the generated assets' sizes (fly 26 × 22,
/// panda 32 × 64, dog 40 × 26, dragon 40 × 36, flame 12 × 20, kunai 28 × 8).
void loadObjectFrames();
/// White frames of the given names and sizes (points), added to the frame cache.
void addBlankFrames(const std::vector<std::pair<std::string, kb::Size>>& frames);

/// A running scene with a physics world stepped by hand, a host layer and the map in it.
class MapTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /// Loads a level file into the host layer (loadMap included unless told not to).
    kobrisk::SimpleMap* load(const std::string& file, bool loadMap = true);
    /// The level starts: bodies may be made, the hero gets his body.
    void start();
    /// One game frame: three physics steps, then the map's run (or idle) step, then the engine's
    /// frame (actions, scheduled updates, pool).
    void frame(bool running = true);
    void frames(int n, bool running = true);
    kobrisk::Player* hero() const;
    kb::Vec2 heroVelocity() const;

    /// The layer the map is a child of: records what the map reports, and stands a plain node
    /// in for each end dialog.
    struct Host : kb::Layer, kobrisk::MapHost {
        bool complete = false;
        std::vector<int> tutorials;
        int gameOvers = 0;
        std::vector<bool> completions;  // askForRating of each report
        void setIsComplete(bool c) override { complete = c; }
        void displayTutorial(int id) override { tutorials.push_back(id); }
        kb::Node* showGameOverDialog(kobrisk::SimpleMap& map) override;
        kb::Node* showLevelCompleteDialog(kobrisk::SimpleMap& map, bool askForRating) override;
        kb::Node* endDialog();
    };
    kb::Director* director = kb::Director::getInstance();
    kb::Scene* scene = nullptr;
    kb::PhysicsWorld* world = nullptr;
    Host* host = nullptr;
    kobrisk::SimpleMap* map = nullptr;
};

}  // namespace kbtest

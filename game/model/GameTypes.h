#pragma once
// The vocabulary the map, the hero, the objects and the score keeper share: object kinds, small
// enumerations, and the grid and region records a level is loaded and streamed through.
//
// Units: map-local points, x right, y up, origin at the map's bottom-left; one cell is 32 × 32.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "core/Math.h"

namespace kobrisk {

/// Object kinds; the "ObjectType" texts of the level file map onto these (ObjectTypes.h).
enum GAME_OBJECT_TYPE_2 : int32_t {
    TYPE_EMPTY = 0,
    TYPE_END_POINT = 1,
    TYPE_START_POINT = 2,
    TYPE_COMPLETE_LINE = 3,
    TYPE_ROCK = 4,
    TYPE_WEAK_ROCK = 5,
    TYPE_GROUND = 6,
    TYPE_TUTORIAL = 7,
    TYPE_DEPTH = 8,  // recognised, but nothing is built for it
    TYPE_INVISIBLE = 9,
    TYPE_MUTAGEN = 10,
    TYPE_PIZZA = 11,
    TYPE_FLY_POISON = 12,
    TYPE_DUMMY_PANDA = 13,
    TYPE_DRAGON_SPIKE = 14,
    TYPE_CRAZY_DOG = 15,
    TYPE_SPIKE = 16,
    TYPE_BURN = 17,  // produced at run time only
    TYPE_FLAME_ROOT = 18,
    TYPE_KUNAI = 19,
    TYPE_FLAME = 20,
    TYPE_PLAYER = 21,
};

enum MOVE_DIRECTION : int32_t { DIRECTION_RIGHT = 0, DIRECTION_LEFT = 1, DIRECTION_UP = 2, DIRECTION_DOWN = 3 };

enum JUMP_DIRECTION : int32_t { JUMP_UP = 0, JUMP_DOWN = 1 };

/// The hero's movement state.
enum PLAYER_STATUS : int32_t {
    STATUS_IDLE = 0,     // standing
    STATUS_RUNNING = 1,  // running on ground
    STATUS_IN_AIR = 2,   // jumping, falling, clinging to a wall or stomping
};

/// What kind of body the hero last touched on a side.
enum CONTACT_OBJECT_TYPE : int32_t {
    CONTACT_NONE = 0,
    CONTACT_PLATFORM = 1,
    CONTACT_WEAK_ROCK = 2,
    CONTACT_GROUND = 3,
};

/// The button a dialog reports to its owner.
enum DialogAction : int32_t { ACTION_RESUME = 1, ACTION_RETRY = 2, ACTION_NEXT = 3, ACTION_HOME = 4 };

/// A cell of the grid: row counted from the bottom, column from the left; (−1, −1) is no cell.
struct CELL_COORDINATE {
    int32_t row = -1;
    int32_t column = -1;
    CELL_COORDINATE() = default;
    CELL_COORDINATE(int32_t r, int32_t c) : row(r), column(c) {}
    bool operator==(const CELL_COORDINATE& o) const { return row == o.row && column == o.column; }
    bool operator!=(const CELL_COORDINATE& o) const { return !(*this == o); }
};

/// The record one map object is built from, and into which its state is written back when it
/// scrolls out of view. A plain value.
struct TILE_MAP_DATA {
    GAME_OBJECT_TYPE_2 type = TYPE_EMPTY;
    kb::Vec2 position;             // map-local centre of the record's cell
    CELL_COORDINATE coordinate;    // the cell the record belongs to
    std::string moveDirection;     // "MoveDirection"
    std::string imageIndex;        // "ImageIndex"
    int32_t amount = 0;            // "Amount"; a tutorial sign's "ID"
    float interval = 0;            // seconds: "Interval"; a spike's "Timer"
    float timer = 0;               // seconds: a crazy dog's "Timer"
};

class GameObject;

/// One grid cell of a loaded level, owned by the map's grid.
struct CELL {
    std::list<TILE_MAP_DATA> objects;  // spawn records waiting to be built
    CELL_COORDINATE coordinate;
    GAME_OBJECT_TYPE_2 terrainType = TYPE_EMPTY;  // terrain read for the cell (invisible rocks do not set it)
    GameObject* terrainObject = nullptr;          // the live terrain object standing here, not owning
};

class BasePlatform;
class Death;

/// One object of the level's "Platforms" group.
struct PLATFORM_REGION {
    std::vector<kb::Vec2> points;  // polyline points relative to position
    kb::Rect bounds;               // map-local bounding rectangle
    kb::Vec2 position;             // map-local position of the object
    BasePlatform* node = nullptr;  // the platform node while it exists, not owning
    bool isCreated = false;
    /// 0 polyline without points, 1 polyline, 2 rectangle with empty "type", 3 rectangle with a "type".
    int32_t fixtureType = 0;
    int32_t pointCount = 0;
};

/// One object of the level's "Death" group (always a polyline).
struct DEAD_REGION {
    std::vector<kb::Vec2> points;
    kb::Rect bounds;
    kb::Vec2 position;
    Death* node = nullptr;
    bool isCreated = false;
    int32_t pointCount = 0;
};

}  // namespace kobrisk

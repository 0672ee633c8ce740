#pragma once
// The vocabulary the map, the hero, the objects and the score keeper share: object kinds, small
// enumerations, and the grid and region records a level is loaded and streamed through.
//
// Units: map-local points, x right, y up, origin at the map's bottom-left; one cell is 32 × 32.

#include <cstddef>
#include <cstdint>
#include <iterator>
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
    kb::Vec2 position;           // map-local centre of the record's cell
    CELL_COORDINATE coordinate;  // the cell the record belongs to
    std::string moveDirection;   // "MoveDirection"
    std::string imageIndex;      // "ImageIndex"
    int32_t amount = 0;          // "Amount"; a tutorial sign's "ID"
    float interval = 0;          // seconds: "Interval"; a spike's "Timer"
    float timer = 0;             // seconds: a crazy dog's "Timer"
};

class GameObject;

/// The spawn records of one grid's cells in a few contiguous stores. Each cell's records are a
/// chain of small slots. A slot names either a record of its own or a shared one (the record
/// every tile of one id gives, placed at the centre of the slot's cell), so a level's thousands
/// of terrain tiles take a few bytes each. Slots and records let go are reused, so once the
/// stores have grown to what a level needs, filing and taking records allocates nothing.
class RecordPool {
public:
    static constexpr int32_t kNone = -1;

    /// `side`: the side of a cell in points, which places the shared records.
    explicit RecordPool(float side = 32) : cellSize(side) {}

    /// A record that slots made with sharedSlot stand for; its coordinate and position are theirs.
    int32_t addShared(TILE_MAP_DATA data) {
        shared.push_back(std::move(data));
        return static_cast<int32_t>(shared.size() - 1);
    }
    const TILE_MAP_DATA& getShared(int32_t record) const { return shared[static_cast<size_t>(record)]; }
    size_t getSharedCount() const { return shared.size(); }
    /// A slot for the shared record at a cell, chained to nothing.
    int32_t sharedSlot(int32_t record, const CELL_COORDINATE& coordinate) {
        return newSlot(Slot{kNone, -record - 1, coordinate});
    }
    /// A slot for a record of its own, chained to nothing.
    int32_t ownSlot(TILE_MAP_DATA&& data) {
        int32_t record;
        if (!freeRecords.empty()) {
            record = freeRecords.back();
            freeRecords.pop_back();
            own[static_cast<size_t>(record)] = std::move(data);
        } else {
            own.push_back(std::move(data));
            record = static_cast<int32_t>(own.size() - 1);
        }
        return newSlot(Slot{kNone, record, CELL_COORDINATE()});
    }
    /// Room for `writtenBack` more records of their own (objects written back as they leave the
    /// view) and for all of them to be let go, so that filing and taking records in play grows no list.
    void reserveForPlay(size_t writtenBack) {
        own.reserve(own.size() + writtenBack);
        freeRecords.reserve(own.capacity());
    }
    /// The slot's record, whole.
    TILE_MAP_DATA get(int32_t slot) const {
        TILE_MAP_DATA data;
        read(at(slot), data);
        return data;
    }
    /// Moves the slot's record into `out`, lets the slot go and returns the next slot of its chain.
    /// `sharedRecord`, when given, receives the shared record the slot stood for, or kNone.
    int32_t take(int32_t slot, TILE_MAP_DATA& out, int32_t* sharedRecord = nullptr) {
        Slot& s = at(slot);
        if (sharedRecord) *sharedRecord = s.record >= 0 ? kNone : -s.record - 1;
        if (s.record >= 0) {
            out = std::move(own[static_cast<size_t>(s.record)]);
            freeRecords.push_back(s.record);
        } else {
            read(s, out);
        }
        const int32_t next = s.next;
        s.next = freeSlot;
        freeSlot = slot;
        return next;
    }
    int32_t next(int32_t slot) const { return at(slot).next; }
    void link(int32_t slot, int32_t next) { at(slot).next = next; }

private:
    struct Slot {
        int32_t next = kNone;        // the chain of a cell, or of the free slots
        int32_t record = 0;          // ≥ 0: own[record]; < 0: shared[−record − 1]
        CELL_COORDINATE coordinate;  // where a shared record stands
    };
    Slot& at(int32_t slot) { return slots[static_cast<size_t>(slot)]; }
    const Slot& at(int32_t slot) const { return slots[static_cast<size_t>(slot)]; }
    void read(const Slot& s, TILE_MAP_DATA& out) const {
        if (s.record >= 0) {
            out = own[static_cast<size_t>(s.record)];
            return;
        }
        out = shared[static_cast<size_t>(-s.record - 1)];
        out.coordinate = s.coordinate;
        out.position = kb::Vec2(static_cast<float>(s.coordinate.column) * cellSize + cellSize / 2,
                                static_cast<float>(s.coordinate.row) * cellSize + cellSize / 2);
    }
    int32_t newSlot(const Slot& slot) {
        if (freeSlot == kNone) {
            slots.push_back(slot);
            return static_cast<int32_t>(slots.size() - 1);
        }
        const int32_t i = freeSlot;
        freeSlot = at(i).next;
        at(i) = slot;
        return i;
    }

    float cellSize;
    std::vector<Slot> slots;
    int32_t freeSlot = kNone;
    std::vector<TILE_MAP_DATA> own;
    std::vector<int32_t> freeRecords;
    std::vector<TILE_MAP_DATA> shared;
};

/// A cell's spawn records in the order they were filed: a chain in its grid's RecordPool. The
/// records are handed out by value.
class CellRecords {
public:
    CellRecords() = default;
    explicit CellRecords(RecordPool* grid) : pool(grid) {}

    class const_iterator {
    public:
        using value_type = TILE_MAP_DATA;
        using difference_type = std::ptrdiff_t;
        using reference = TILE_MAP_DATA;
        using pointer = void;
        using iterator_category = std::input_iterator_tag;
        const_iterator() = default;
        const_iterator(const RecordPool* records, int32_t at) : pool(records), slot(at) {}
        TILE_MAP_DATA operator*() const { return pool->get(slot); }
        const_iterator& operator++() {
            slot = pool->next(slot);
            return *this;
        }
        bool operator==(const const_iterator& o) const { return slot == o.slot; }

    private:
        const RecordPool* pool = nullptr;
        int32_t slot = RecordPool::kNone;
    };

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const_iterator begin() const { return {pool, first}; }
    const_iterator end() const { return {pool, RecordPool::kNone}; }
    /// Only on a cell with records.
    TILE_MAP_DATA front() const { return pool->get(first); }
    TILE_MAP_DATA back() const {
        int32_t slot = first;
        for (uint32_t i = 1; i < count; ++i) slot = pool->next(slot);
        return pool->get(slot);
    }
    /// Files a record after the others (nothing happens on a cell outside any grid).
    void push_back(TILE_MAP_DATA data) {
        if (pool) append(pool->ownSlot(std::move(data)));
    }
    /// Files the pool's shared record, placed at this cell.
    void pushShared(int32_t record, const CELL_COORDINATE& coordinate) {
        if (pool) append(pool->sharedSlot(record, coordinate));
    }
    /// Empties the cell and hands back the first slot of its chain (RecordPool::kNone for none),
    /// for taking the records one by one with RecordPool::take.
    int32_t release() {
        const int32_t chain = first;
        first = RecordPool::kNone;
        count = 0;
        return chain;
    }

private:
    void append(int32_t slot) {
        // A cell holds a handful of records at most: its chain is walked to its end.
        if (count == 0) {
            first = slot;
        } else {
            int32_t last = first;
            for (uint32_t i = 1; i < count; ++i) last = pool->next(last);
            pool->link(last, slot);
        }
        ++count;
    }

    RecordPool* pool = nullptr;  // the grid's, not owning
    int32_t first = RecordPool::kNone;
    uint32_t count = 0;
};

/// One grid cell of a loaded level, owned by the map's grid.
struct CELL {
    CellRecords objects;  // spawn records waiting to be built
    CELL_COORDINATE coordinate;
    GameObject* terrainObject = nullptr;          // the live terrain object standing here, not owning
    GAME_OBJECT_TYPE_2 terrainType = TYPE_EMPTY;  // terrain read for the cell (invisible rocks do not set it)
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

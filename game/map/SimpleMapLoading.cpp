// Reading a level file into the cell grid, the start and finish searches, and the coordinate
// conversions.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "core/Clock.h"
#include "core/Director.h"
#include "core/Log.h"
#include "data/WorldConfigInfo.h"
#include "map/SimpleMap.h"
#include "model/GameObject.h"
#include "model/ObjectTypes.h"
#include "objects/ObjectFactory.h"
#include "player/Player.h"
#include "render/SpriteFrameCache.h"
#include "scene/LevelScore.h"
#include "tilemap/TMXTiledMap.h"

namespace kobrisk {

namespace {
// The amount a background record starts with before its reader runs. It is also the one preset
// createTerrainBgTile shares through the memo.
constexpr int kBackgroundPresetAmount = -46;
/// Reader families for the memo; the enemy reader counts pandas as it reads, so it is never memoised.
constexpr int kTerrainFamily = 0, kBonusFamily = 1, kBackgroundFamily = 2, kFamilies = 3;
/// Tile sets larger than this spill their ids into the memo's map.
constexpr uint32_t kMaxMemoSpan = 1u << 16;
constexpr float kCell = SimpleMap::kCellSize;

/// One row of a layer's stored tile ids (none for an absent layer or a row outside it).
class LayerRow {
public:
    LayerRow(const kb::TMXLayer* layer, int tileRow) {
        // An absent layer or a row outside it leaves ids null and width 0, and the other methods
        // treat that as a row with no tiles.
        if (!layer || tileRow < 0 || tileRow >= layer->getHeight()) return;
        const std::vector<uint32_t>& gids = layer->getRawTileGIDs();
        const size_t first = static_cast<size_t>(tileRow) * static_cast<size_t>(layer->getWidth());
        // A layer that stores fewer ids than its size claims also counts as having no such row, so
        // nothing is read past the end of the vector.
        if (first + static_cast<size_t>(layer->getWidth()) > gids.size()) return;
        ids = gids.data() + first;
        width = layer->getWidth();
    }
    // With no row, width is 0 and the first test fails, so the null ids pointer is never read. The
    // mask drops flag bits such as flips, leaving the tile id.
    bool occupied(int column) const { return column < width && (ids[column] & kb::TMX_GID_MASK) != 0; }
    /// The row's ids, or `empty`'s for a row the layer does not have.
    const uint32_t* data(const std::vector<uint32_t>& empty) const {
        // The column scan reads map-width ids through this pointer. A row narrower than `empty` is
        // therefore replaced whole, or the scan would run past its end.
        return ids && static_cast<size_t>(width) >= empty.size() ? ids : empty.data();
    }

private:
    // Borrowed from the layer's own vector, so a LayerRow must not outlive the tile map.
    const uint32_t* ids = nullptr;
    int width = 0;
};

/// Writes the columns where any of the five rows holds a tile and returns how many there are.
size_t occupiedColumnsOf(const uint32_t* __restrict a, const uint32_t* __restrict b, const uint32_t* __restrict c,
                         const uint32_t* __restrict d, const uint32_t* __restrict e, int width,
                         int32_t* __restrict columns) {
    size_t n = 0;
    for (int i = 0; i < width; ++i) {
        // Written for each column, but n moves on only past an occupied one, so the next column
        // overwrites an empty column's entry. With tiles in columns 1 and 3 of 4, slot 0 gets 0
        // then 1, slot 1 gets 2 then 3, and n ends at 2. As n never exceeds i, width entries are
        // enough.
        columns[n] = i;
        n += ((a[i] | b[i] | c[i] | d[i] | e[i]) & kb::TMX_GID_MASK) != 0;
    }
    return n;
}

}  // namespace

SimpleMap* SimpleMap::create() { return kb::createAutoreleased<SimpleMap>(); }

SimpleMap* SimpleMap::createWithTileMapFile(const std::string& file) { return kb::createAutoreleased<SimpleMap>(file); }

// The empty name makes initWithTileMapFile pick the file of the current level.
bool SimpleMap::init() { return initWithTileMapFile(""); }

bool SimpleMap::initWithTileMapFile(const std::string& file) {
    if (!kb::Layer::init()) return false;
    tileMapFile = file;
    visibleSize = kb::Director::getInstance()->getVisibleSize();
    leftMargin = 128;
    visibleAreaOrigin = kb::Vec2(-32, -32);
    visibleAreaSize = kb::Size(visibleSize.width + 32, visibleSize.height + 32);
    cachedMinColumn = cachedMaxColumn = cachedMaxRow = cachedMinRow = 0;
    // Reset before the load, because finding the finish tile in loadTileMap fills this rectangle;
    // a later reset would erase it.
    levelCompleteRect = kb::Rect::ZERO;
    levelOver = false;
    // A failed load does not fail init: the map still comes up, and `loaded` is what tells the two
    // cases apart.
    loadTileMap(file.empty() ? getTileMapName() : file);
    // Cleared here, so the callbacks have to be set after init; those set earlier are dropped.
    showDialogCallback = nullptr;
    closeDialogCallback = nullptr;
    returnMenuCallback = nullptr;
    updateControlButtonCallback = nullptr;
    return true;
}

SimpleMap::~SimpleMap() { freeGrid(); }

// Follows LevelScore's current level at the moment of the call, so that must be set before a map
// is made without a file name. Level 7 gives "sync_assets/Level7.tmx".
std::string SimpleMap::getTileMapName() const {
    return kb::formatString("sync_assets/Level%d.tmx", LevelScore::getInstance()->getCurrentLevel());
}

// Works in two phases. The row loop files records into cells and queues whatever must become a
// node at once; runPendingTiles then builds the queue in a fixed order. A failed load returns
// before freeGrid, so an earlier grid stays as it was.
void SimpleMap::loadTileMap(const std::string& file) {
    kb::TMXLoadResult result = kb::TMXTiledMap::load(file, kb::Director::getInstance()->getContentScaleFactor());
    if (!result) {
        KB_LOGE("map", "cannot load level \"%s\": %s", file.c_str(), result.error.c_str());
        loaded = false;
        return;
    }
    // The result keeps ownership; this pointer and the layers taken from it are good only until
    // the function returns.
    kb::TMXTiledMap* map = result.map.get();
    const kb::TMXLayer* bonus = map->getLayer("Bonus");
    const kb::TMXLayer* enemy = map->getLayer("Enemy");
    const kb::TMXLayer* playerLayer = map->getLayer("Player");
    const kb::TMXLayer* terrain = map->getLayer("Terrain");
    const kb::TMXLayer* terrainBg = map->getLayer("Terrain_bg");

    srand48(static_cast<long>(kb::Clock::get().now()));

    const int width = std::max(0, map->getWidth()), height = std::max(0, map->getHeight());
    // The layers are stored row by row from the top, so the grid is too (bottom row first): the
    // read walks both in order.
    freeGrid();
    // One past the highest tile id. Sets with first id 1 and 100 tiles, then first id 101 and 50
    // tiles, give max(101, 151) = 151. The sums are 64-bit so that a huge first id cannot wrap.
    memoSpan = 1;
    for (const kb::TMXTileset& set : map->getTilesets())
        memoSpan =
            std::max<uint64_t>(memoSpan, uint64_t(set.getFirstGID()) + uint64_t(std::max(0, set.getTileCount())));
    memoSpan = std::min<uint64_t>(memoSpan, kMaxMemoSpan);
    // One block of memoSpan entries per reader family, laid end to end: a span of 151 makes 453
    // entries, all marked unread.
    recordMemo.assign(static_cast<size_t>(kFamilies * memoSpan), kMemoUnread);
    // Built in one pass (the cells are made where they are filled): a level is tens of thousands
    // of cells, most of them empty.
    grid.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    gridColumns = width;
    gridRows = height;
    const std::vector<uint32_t> emptyRow(static_cast<size_t>(width), 0);  // for a layer the file lacks
    std::vector<int32_t> occupiedColumns(static_cast<size_t>(width));
    for (int row = 0; row < height; ++row) {
        // Grid row 0 is the bottom while tile row 0 is the top. In a map 20 high, row 0 reads tile
        // row 19 and row 19 reads tile row 0.
        const int t = height - 1 - row;
        const LayerRow terrainRow(terrain, t), bonusRow(bonus, t), enemyRow(enemy, t), playerRow(playerLayer, t),
            backgroundRow(terrainBg, t);
        const uint32_t* const terrainIds = terrainRow.data(emptyRow);
        // Most tiles are empty in every layer: the columns with a tile in any layer are noted
        // without a branch, the row's cells made in one sweep, and only the noted columns go
        // through the readers.
        const size_t occupied =
            occupiedColumnsOf(terrainIds, bonusRow.data(emptyRow), enemyRow.data(emptyRow), playerRow.data(emptyRow),
                              backgroundRow.data(emptyRow), width, occupiedColumns.data());
        // Taken before the row's cells exist. It stays valid because the reserve above made room
        // for the whole grid, so emplace_back never moves it; without that reserve, `cells` could
        // dangle.
        CELL* cells = grid.data() + grid.size();
        for (int c = 0; c < width; ++c)
            grid.emplace_back(CELL{CellRecords(&recordPool), CELL_COORDINATE(row, c), nullptr, TYPE_EMPTY});
        for (size_t i = 0; i < occupied; ++i) {
            const int c = occupiedColumns[i];
            CELL* cell = cells + c;
            if (const uint32_t gid = terrainIds[c] & kb::TMX_GID_MASK) fileTerrainTile(map, gid, cell, t, c);
            if (bonusRow.occupied(c)) createBonusTile(map, bonus, cell, t, c);
            if (enemyRow.occupied(c)) createEnemyTile(map, enemy, cell, t, c);
            // A Player tile is also read as terrain, and since this comes after the Terrain layer,
            // its type replaces the one set there. The tile is then queued for the start and
            // finish searches.
            if (playerRow.occupied(c)) {
                createTerrainTile(map, playerLayer, cell, t, c);
                pendingTiles.push_back(PendingTile{c, t, PendingKind::PlayerSearch, {}});
            }
            if (backgroundRow.occupied(c)) createTerrainBgTile(map, terrainBg, cell, t, c, kBackgroundPresetAmount);
        }
    }
    // Swapping with an empty vector gives the memory back, which clear() would not promise.
    std::vector<int32_t>().swap(recordMemo);
    // With a span of 0 no id passes the `gid < memoSpan` test, so a later lookup goes to the spill
    // map instead of indexing the freed table.
    memoSpan = 0;
    std::unordered_map<uint64_t, int32_t>().swap(recordMemoSpill);
    // Has to follow the row loop, since it makes one entry for each shared record the pool holds
    // by now.
    lookUpSharedFrames();
    runPendingTiles(map, playerLayer);
    columnCount = width;
    rowCount = height;
    mapWidth = static_cast<float>(width) * kCell;
    mapHeight = static_cast<float>(height) * kCell;
    if (const kb::TMXObjectGroup* platforms = map->getObjectGroup("Platforms")) createPlatforms(*platforms);
    if (const kb::TMXObjectGroup* death = map->getObjectGroup("Death")) createDeadObjects(*death);
    loaded = true;
}

namespace {

/// The tile's properties as a key/value map, or null for empty tiles and tiles without any.
const kb::PropertyMap* tileProperties(kb::TMXTiledMap* map, const kb::TMXLayer* layer, int tileRow, int column) {
    if (!layer) return nullptr;
    uint32_t gid = layer->getTileGIDAt(column, tileRow);
    if (gid == 0) return nullptr;
    return map->getPropertiesForGID(gid);
}


// The preset goes in before the reader runs, so it stands unless the reader writes its own amount.
// With null properties the record is left exactly as passed in.
void parseRecord(const kb::PropertyMap* properties, void (*reader)(const kb::PropertyMap&, TILE_MAP_DATA&),
                 int presetAmount, TILE_MAP_DATA& data) {
    if (!properties) return;
    data.amount = presetAmount;
    reader(*properties, data);
}

}  // namespace

// Runs the reader afresh for each tile and returns a record of its own, with coordinate and
// position filled in. An absent layer, an empty tile or one without a usable type returns before
// these are set.
TILE_MAP_DATA SimpleMap::readRecord(kb::TMXTiledMap* map, const kb::TMXLayer* layer, int tileRow, int column,
                                    void (*reader)(const kb::PropertyMap&, TILE_MAP_DATA&), int presetAmount) const {
    TILE_MAP_DATA data;
    if (!layer) return data;
    const uint32_t gid = layer->getTileGIDAt(column, tileRow);
    if (gid == 0) return data;
    parseRecord(map->getPropertiesForGID(gid), reader, presetAmount, data);
    if (data.type == TYPE_EMPTY) return data;
    const int row = map->getHeight() - 1 - tileRow;
    data.coordinate = CELL_COORDINATE(row, column);
    data.position = getLocalPositionForCoordinate(row, column);
    return data;
}

int32_t SimpleMap::sharedRecord(kb::TMXTiledMap* map, const kb::TMXLayer* layer, int tileRow, int column,
                                void (*reader)(const kb::PropertyMap&, TILE_MAP_DATA&), int presetAmount, int family) {
    if (!layer) return RecordPool::kNone;
    return sharedRecordOf(map, layer->getTileGIDAt(column, tileRow), reader, presetAmount, family);
}

// Returns the pool index of the record for this id, parsing it on first use. Ids that yield
// nothing are remembered as kNone, so they are not parsed again either. The key holds the family
// and id but not presetAmount, so a family must keep to one preset.
int32_t SimpleMap::sharedRecordOf(kb::TMXTiledMap* map, uint32_t gid,
                                  void (*reader)(const kb::PropertyMap&, TILE_MAP_DATA&), int presetAmount,
                                  int family) {
    if (gid == 0) return RecordPool::kNone;
    // Ids of the map's tile sets are looked up in a table, any other in the spill map.
    int32_t* memo;
    if (gid < memoSpan) {
        // With a span of 151, family 1 and id 5 land at 1 * 151 + 5 = 156.
        memo = &recordMemo[static_cast<size_t>(family) * memoSpan + gid];
        if (*memo != kMemoUnread) return *memo;
    } else {
        // The family sits above the 32 bits of the id, so equal ids of different families get
        // separate entries. An entry found here may be read already, which is why the unread test
        // follows.
        auto [found, fresh] = recordMemoSpill.try_emplace((static_cast<uint64_t>(family) << 32) | gid, kMemoUnread);
        memo = &found->second;
    }
    if (*memo == kMemoUnread) {
        // The shared record gets no coordinate or position, because many cells may use it; the
        // callers supply their own.
        TILE_MAP_DATA data;
        parseRecord(map->getPropertiesForGID(gid), reader, presetAmount, data);
        *memo = data.type == TYPE_EMPTY ? RecordPool::kNone : recordPool.addShared(std::move(data));
    }
    return *memo;
}

void SimpleMap::createTerrainTile(kb::TMXTiledMap* map, const kb::TMXLayer* layer, CELL* cell, int tileRow,
                                  int column) {
    if (layer) fileTerrainTile(map, layer->getTileGIDAt(column, tileRow), cell, tileRow, column);
}

// Files a terrain tile in its cell as a shared index plus coordinate. Invisible rocks take another
// way: they are queued and leave the cell and its terrainType untouched.
void SimpleMap::fileTerrainTile(kb::TMXTiledMap* map, uint32_t gid, CELL* cell, int tileRow, int column) {
    // Nearly every call finds its id in the table: looked up here, read otherwise.
    int32_t shared = gid < memoSpan ? recordMemo[static_cast<size_t>(kTerrainFamily) * memoSpan + gid] : kMemoUnread;
    // Reached on the first sight of an id, for ids beyond the table, and for id 0, whose entry
    // stays unread because sharedRecordOf returns kNone before touching it.
    if (shared == kMemoUnread) shared = sharedRecordOf(map, gid, parseTerrainTile, 0, kTerrainFamily);
    if (shared == RecordPool::kNone) return;
    const int row = map->getHeight() - 1 - tileRow;
    const TILE_MAP_DATA& record = recordPool.getShared(shared);
    if (record.type == TYPE_INVISIBLE) {
        // Invisible rocks turn dragons anywhere on the level, so they exist from the start.
        TILE_MAP_DATA data = record;
        // Set on the copy: writing to the pooled record would move every tile that shares it.
        data.coordinate = CELL_COORDINATE(row, column);
        data.position = getLocalPositionForCoordinate(row, column);
        pendingTiles.push_back(PendingTile{column, tileRow, PendingKind::InvisibleRock, std::move(data)});
        return;
    }
    cell->terrainType = record.type;
    cell->objects.pushShared(shared, CELL_COORDINATE(row, column));
}

void SimpleMap::createBonusTile(kb::TMXTiledMap* map, const kb::TMXLayer* layer, CELL* cell, int tileRow, int column) {
    const int32_t shared = sharedRecord(map, layer, tileRow, column, parseBonusTile, 0, kBonusFamily);
    if (shared == RecordPool::kNone) return;
    const int row = map->getHeight() - 1 - tileRow;
    cell->objects.pushShared(shared, CELL_COORDINATE(row, column));
}

void SimpleMap::createEnemyTile(kb::TMXTiledMap* map, const kb::TMXLayer* layer, CELL* cell, int tileRow, int column) {
    TILE_MAP_DATA data = readRecord(map, layer, tileRow, column, parseEnemyTile, 0);
    if (data.type != TYPE_EMPTY) cell->objects.push_back(std::move(data));
}

void SimpleMap::createTerrainBgTile(kb::TMXTiledMap* map, const kb::TMXLayer* layer, CELL*, int tileRow, int column,
                                    int presetAmount) {
    TILE_MAP_DATA data;
    // Another preset must bypass the memo, since its key does not include the amount and the first
    // tile's value would be handed to the rest.
    if (presetAmount == kBackgroundPresetAmount) {
        const int32_t shared =
            sharedRecord(map, layer, tileRow, column, parseTerrainTile, presetAmount, kBackgroundFamily);
        if (shared == RecordPool::kNone) return;
        const int row = map->getHeight() - 1 - tileRow;
        data = recordPool.getShared(shared);
        data.coordinate = CELL_COORDINATE(row, column);
        data.position = getLocalPositionForCoordinate(row, column);
    } else {
        data = readRecord(map, layer, tileRow, column, parseTerrainTile, presetAmount);
        if (data.type == TYPE_EMPTY) return;
    }
    // Background tiles belong to no cell and no list; they stay until the map is cleaned.
    pendingTiles.push_back(PendingTile{column, tileRow, PendingKind::Background, std::move(data)});
}

void SimpleMap::runPendingTiles(kb::TMXTiledMap* map, const kb::TMXLayer* playerLayer) {
    // Left to right, each column from the bottom up; within a cell in the order they were queued.
    std::stable_sort(pendingTiles.begin(), pendingTiles.end(), [](const PendingTile& a, const PendingTile& b) {
        // A larger tileRow is lower on the map, hence the reversed comparison. Column 3 tile row
        // 19 comes before column 3 tile row 18, and both before column 4. The sort must be stable
        // to keep the queue order within a cell.
        return a.column != b.column ? a.column < b.column : a.tileRow > b.tileRow;
    });
    // The first match in the sorted order wins, so with several start or finish tiles the leftmost
    // counts, and the lowest within its column.
    bool startFound = false, finishFound = false;
    for (PendingTile& pending : pendingTiles) {
        switch (pending.kind) {
            case PendingKind::InvisibleRock:
                if (GameObject* rock = createGameObject(pending.data)) {
                    addChild(rock);
                    invisibleRocks.push_back(rock);
                }
                break;
            case PendingKind::Background:
                if (GameObject* object = createGameObject(pending.data)) addChild(object);
                break;
            case PendingKind::PlayerSearch:
                if (!startFound) startFound = getPlayerStartPosition(map, playerLayer, pending.tileRow, pending.column);
                if (!finishFound)
                    finishFound = getLevelCompletePosition(map, playerLayer, pending.tileRow, pending.column);
                break;
        }
    }
    std::vector<PendingTile>().swap(pendingTiles);
}

// Returns true once the tile is the start, which stops further searches. Otherwise
// playerStartPosition keeps its earlier value.
bool SimpleMap::getPlayerStartPosition(kb::TMXTiledMap* map, const kb::TMXLayer* layer, int tileRow, int column) {
    const kb::PropertyMap* properties = tileProperties(map, layer, tileRow, column);
    if (!properties || kb::findProperty(*properties, "ObjectType").asString() != "StartPoint") return false;
    playerStartPosition = getLocalPositionForCoordinate(map->getHeight() - 1 - tileRow, column);
    return true;
}

bool SimpleMap::getLevelCompletePosition(kb::TMXTiledMap* map, const kb::TMXLayer* layer, int tileRow, int column) {
    const kb::PropertyMap* properties = tileProperties(map, layer, tileRow, column);
    if (!properties || kb::findProperty(*properties, "ObjectType").asString() != "Complete") return false;
    kb::Vec2 centre = getLocalPositionForCoordinate(map->getHeight() - 1 - tileRow, column);
    // A 32 by 32 box around the centre: centre (1616, 48) gives origin (1600, 32).
    levelCompleteRect = kb::Rect(centre.x - 16, centre.y - 16, 32, 32);
    // Places its figures from levelCompleteRect, so the rectangle has to be set first.
    levelCompleteAnim();
    return true;
}

// Puts the player on the loaded level and prepares the first visible area. It relies on
// loadTileMap having filled the grid size and the start position.
void SimpleMap::loadMap() {
    player = Player::create();
    if (player) {
        float halfHeight = player->getBoundingBox().size.height * 0.5f;
        // Minus 16 goes from the cell's centre to its bottom edge, and half the height lifts the
        // player to stand on it. A start y of 80 and a height of 40 give 84.
        player->setPosition(playerStartPosition.x, playerStartPosition.y - 16 + halfHeight);
        lastPlayerPosition = player->getPosition();
        addChild(player);
    }
    levelScore = LevelScore::getInstance();
    // The argument is a change, not a total (shoot passes -1), so the level's kunai are added to
    // the count already held.
    levelScore->changeNumberKunai(WorldConfigInfo::getInstance()->getKunaiNumberForLevel(
        levelScore->getCurrentWorld(), levelScore->getCurrentLevel()));
    mapWidth = static_cast<float>(columnCount) * kCell;
    mapHeight = gridColumns == 0 ? 0 : static_cast<float>(gridRows) * kCell;
    // The map x at which its right edge meets the right edge of the screen: a 960 wide view and a
    // 3200 wide map give -2240. It is positive when the map is narrower than the view.
    lowestMapX = visibleSize.width - mapWidth;
    lowestMapY = visibleSize.height - mapHeight;
    verticalCentreLine = visibleSize.height * 0.5f + 32;
    rowCount = gridColumns == 0 ? 0 : gridRows;
    if (player) centerPlayerInMap();
    prepareVisibleAreaFirstTime();
    currentMoveDirection = DIRECTION_RIGHT;
    deltaMove = kb::Vec2::ZERO;
}

// Turns a cell's stored records into live nodes and files each in the list for its kind. The
// cell's record list is emptied on the way, so a second call builds nothing unless records were
// written back.
void SimpleMap::prepareGameObjectOnMap(CELL* cell) {
    if (!cell || cell->objects.empty()) return;
    // Take the records out first: building an object may write records back (never into this
    // cell while we walk it), so each record is moved out of the pool before it is built.
    TILE_MAP_DATA data;
    for (int32_t slot = cell->objects.release(); slot != RecordPool::kNone;) {
        int32_t shared = RecordPool::kNone;
        // Returns the next slot, so the loop has already moved on before the object is built and
        // the `continue` below cannot stall it.
        slot = recordPool.take(slot, data, &shared);
        const size_t frame = static_cast<size_t>(shared);  // kNone wraps past every frame
        GameObject* object = createGameObject(data, frame < sharedFrames.size() ? sharedFrames[frame].get() : nullptr);
        if (!object) continue;
        addChild(object);
        GAME_OBJECT_TYPE_2 kind = data.type;
        // The tests after this one are ranges, so they depend on the order of the enum: a type
        // inserted between their ends joins that group.
        if (kind == TYPE_SPIKE || kind == TYPE_FLAME_ROOT) spikes.push_back(object);
        else if (kind >= TYPE_FLY_POISON && kind <= TYPE_CRAZY_DOG) movingEnemies.push_back(object);
        else if ((kind >= TYPE_END_POINT && kind <= TYPE_GROUND) || kind == TYPE_DEPTH || kind == TYPE_INVISIBLE)
            cell->terrainObject = object;
        // The rocks and background tiles built by runPendingTiles get neither of these callbacks.
        object->setCleanInstanceCallback<&SimpleMap::removeObjectInstance>(this);
        object->setSaveInstanceCallback<&SimpleMap::saveObjectInstance>(this);
    }
}

// coordinates -------------------------------------------------------------------------------

kb::Vec2 SimpleMap::getLocalPositionForCoordinate(int row, int column) const {
    // The 16 is half a 32-unit cell, so the point is the cell's centre: row 2, column 3 gives
    // (112, 80).
    return kb::Vec2(static_cast<float>(column) * kCell + 16, static_cast<float>(row) * kCell + 16);
}

// Depends on where the map node stands now, so the result is out of date once the map scrolls.
kb::Vec2 SimpleMap::getWorldPositionForCoordinate(int row, int column) const {
    return convertToWorldSpace(getLocalPositionForCoordinate(row, column));
}

CELL_COORDINATE SimpleMap::getRelativeCoordinateForWorldPosition(const kb::Vec2& point) const {
    return getRelativeCoordinateForLocalPosition(convertToNodeSpace(point));
}

// Fetches each sprite frame once per shared record, so prepareGameObjectOnMap can pass it along by
// index instead of searching by name for each tile.
void SimpleMap::lookUpSharedFrames() {
    kb::SpriteFrameCache* frames = kb::SpriteFrameCache::getInstance();
    sharedFrames.assign(recordPool.getSharedCount(), nullptr);
    for (size_t i = 0; i < sharedFrames.size(); ++i) {
        const TILE_MAP_DATA& record = recordPool.getShared(static_cast<int32_t>(i));
        // Other types keep a null entry, and createGameObject is then called without a ready
        // frame.
        if ((record.type == TYPE_ROCK || record.type == TYPE_WEAK_ROCK || record.type == TYPE_GROUND) &&
            !record.imageIndex.empty())
            sharedFrames[i] = frames->getSpriteFrameByName(record.imageIndex);
    }
}

// The cells' record lists point at recordPool, so the grid goes first and the pool is replaced
// after. The frames go too, as they are indexed by the old pool's shared records.
void SimpleMap::freeGrid() {
    std::vector<CELL>().swap(grid);
    std::vector<kb::RefPtr<kb::SpriteFrame>>().swap(sharedFrames);
    recordPool = RecordPool(kCell);
    gridColumns = gridRows = 0;
}

}  // namespace kobrisk

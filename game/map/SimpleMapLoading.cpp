// Reading a level file into the cell grid, the start and finish searches, and the coordinate
// conversions.
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "core/Director.h"
#include "core/Log.h"
#include "map/SimpleMap.h"
#include "model/GameObject.h"
#include "model/ObjectTypes.h"
#include "objects/ObjectFactory.h"
#include "player/Player.h"
#include "scene/LevelScore.h"
#include "data/WorldConfigInfo.h"
#include "core/Clock.h"
#include "tilemap/TMXTiledMap.h"

namespace kobrisk {

namespace {
constexpr int kBackgroundPresetAmount = -46;
constexpr float kCell = SimpleMap::kCellSize;
}  // namespace

SimpleMap* SimpleMap::create() { return kb::createAutoreleased<SimpleMap>(); }

SimpleMap* SimpleMap::createWithTileMapFile(const std::string& file) {
    auto* map = new (std::nothrow) SimpleMap();
    if (map && map->initWithTileMapFile(file)) {
        map->autorelease();
        return map;
    }
    delete map;
    return nullptr;
}

bool SimpleMap::init() { return initWithTileMapFile(""); }

bool SimpleMap::initWithTileMapFile(const std::string& file) {
    if (!kb::Layer::init()) return false;
    tileMapFile = file;
    visibleSize = kb::Director::getInstance()->getVisibleSize();
    leftMargin = 128;
    visibleAreaOrigin = kb::Vec2(-32, -32);
    visibleAreaSize = kb::Size(visibleSize.width + 32, visibleSize.height + 32);
    cachedMinColumn = cachedMaxColumn = cachedMaxRow = cachedMinRow = 0;
    levelCompleteRect = kb::Rect::ZERO;
    levelOver = false;
    loadTileMap(file.empty() ? getTileMapName() : file);
    showDialogCallback = nullptr;
    closeDialogCallback = nullptr;
    returnMenuCallback = nullptr;
    updateControlButtonCallback = nullptr;
    return true;
}

SimpleMap::~SimpleMap() {
    freeGrid();
    for (auto* r : platformRegions) delete r;
    for (auto* r : deadRegions) delete r;
}

std::string SimpleMap::getTileMapName() const {
    return kb::formatString("sync_assets/Level%d.tmx", LevelScore::getInstance()->getCurrentLevel());
}

void SimpleMap::loadTileMap(const std::string& file) {
    kb::TMXLoadResult result = kb::TMXTiledMap::load(file, kb::Director::getInstance()->getContentScaleFactor());
    if (!result) {
        KB_LOGE("map", "cannot load level \"%s\": %s", file.c_str(), result.error.c_str());
        loaded = false;
        return;
    }
    kb::TMXTiledMap* map = result.map.get();
    const kb::TMXLayer* bonus = map->getLayer("Bonus");
    const kb::TMXLayer* enemy = map->getLayer("Enemy");
    const kb::TMXLayer* playerLayer = map->getLayer("Player");
    const kb::TMXLayer* terrain = map->getLayer("Terrain");
    const kb::TMXLayer* terrainBg = map->getLayer("Terrain_bg");

    srand48(static_cast<long>(kb::Clock::get().now()));

    const int width = map->getWidth(), height = map->getHeight();
    bool startFound = false, finishFound = false;
    grid.clear();
    grid.reserve(static_cast<size_t>(width));
    for (int c = 0; c < width; ++c) {
        std::vector<CELL*> column;
        column.reserve(static_cast<size_t>(height));
        for (int t = height - 1; t >= 0; --t) {
            auto* cell = new CELL();
            cell->coordinate = CELL_COORDINATE(height - 1 - t, c);
            createTerrainTile(map, terrain, cell, t, c);
            createBonusTile(map, bonus, cell, t, c);
            createEnemyTile(map, enemy, cell, t, c);
            createTerrainTile(map, playerLayer, cell, t, c);
            createTerrainBgTile(map, terrainBg, cell, t, c, kBackgroundPresetAmount);
            column.push_back(cell);
            if (!startFound) startFound = getPlayerStartPosition(map, playerLayer, t, c);
            if (!finishFound) finishFound = getLevelCompletePosition(map, playerLayer, t, c);
        }
        grid.push_back(std::move(column));
    }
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

}  // namespace

/// Common head of the four readers: the record of the tile, or TYPE_EMPTY.
static TILE_MAP_DATA readTile(kb::TMXTiledMap* map, const kb::TMXLayer* layer, int tileRow, int column,
                              void (*reader)(const kb::PropertyMap&, TILE_MAP_DATA&), const SimpleMap& self,
                              int presetAmount = 0) {
    TILE_MAP_DATA data;
    const kb::PropertyMap* properties = tileProperties(map, layer, tileRow, column);
    if (!properties) return data;
    data.amount = presetAmount;
    reader(*properties, data);
    if (data.type == TYPE_EMPTY) return data;
    int row = map->getHeight() - 1 - tileRow;
    data.coordinate = CELL_COORDINATE(row, column);
    data.position = self.getLocalPositionForCoordinate(row, column);
    return data;
}

void SimpleMap::createTerrainTile(kb::TMXTiledMap* map, const kb::TMXLayer* layer, CELL* cell, int tileRow, int column) {
    TILE_MAP_DATA data = readTile(map, layer, tileRow, column, parseTerrainTile, *this);
    if (data.type == TYPE_EMPTY) return;
    if (data.type == TYPE_INVISIBLE) {
        // Invisible rocks turn dragons anywhere on the level, so they exist from the start.
        if (GameObject* rock = createGameObject(data)) {
            addChild(rock);
            invisibleRocks.push_back(rock);
        }
        return;
    }
    cell->terrainType = data.type;
    cell->objects.push_back(data);
}

void SimpleMap::createBonusTile(kb::TMXTiledMap* map, const kb::TMXLayer* layer, CELL* cell, int tileRow, int column) {
    TILE_MAP_DATA data = readTile(map, layer, tileRow, column, parseBonusTile, *this);
    if (data.type != TYPE_EMPTY) cell->objects.push_back(data);
}

void SimpleMap::createEnemyTile(kb::TMXTiledMap* map, const kb::TMXLayer* layer, CELL* cell, int tileRow, int column) {
    TILE_MAP_DATA data = readTile(map, layer, tileRow, column, parseEnemyTile, *this);
    if (data.type != TYPE_EMPTY) cell->objects.push_back(data);
}

void SimpleMap::createTerrainBgTile(kb::TMXTiledMap* map, const kb::TMXLayer* layer, CELL*, int tileRow, int column,
                                    int presetAmount) {
    TILE_MAP_DATA data = readTile(map, layer, tileRow, column, parseTerrainTile, *this, presetAmount);
    if (data.type == TYPE_EMPTY) return;
    // Background tiles belong to no cell and no list; they stay until the map is cleaned.
    if (GameObject* object = createGameObject(data)) addChild(object);
}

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
    levelCompleteRect = kb::Rect(centre.x - 16, centre.y - 16, 32, 32);
    levelCompleteAnim();
    return true;
}

void SimpleMap::loadMap() {
    player = Player::create();
    if (player) {
        float halfHeight = player->getBoundingBox().size.height * 0.5f;
        player->setPosition(playerStartPosition.x, playerStartPosition.y - 16 + halfHeight);
        lastPlayerPosition = player->getPosition();
        addChild(player);
    }
    levelScore = LevelScore::getInstance();
    levelScore->changeNumberKunai(WorldConfigInfo::getInstance()->getKunaiNumberForLevel(
        levelScore->getCurrentWorld(), levelScore->getCurrentLevel()));
    mapWidth = static_cast<float>(columnCount) * kCell;
    mapHeight = grid.empty() ? 0 : static_cast<float>(grid[0].size()) * kCell;
    lowestMapX = visibleSize.width - mapWidth;
    lowestMapY = visibleSize.height - mapHeight;
    verticalCentreLine = visibleSize.height * 0.5f + 32;
    rowCount = grid.empty() ? 0 : static_cast<int>(grid[0].size());
    if (player) centerPlayerInMap();
    prepareVisibleAreaFirstTime();
    currentMoveDirection = DIRECTION_RIGHT;
    deltaMove = kb::Vec2::ZERO;
}

void SimpleMap::prepareGameObjectOnMap(CELL* cell) {
    if (!cell || cell->objects.empty()) return;
    // Take the records out first: building an object may write records back (never into this
    // list while we walk it).
    std::list<TILE_MAP_DATA> records;
    records.swap(cell->objects);
    for (TILE_MAP_DATA& data : records) {
        GameObject* object = createGameObject(data);
        if (!object) continue;
        addChild(object);
        GAME_OBJECT_TYPE_2 kind = data.type;
        if (kind == TYPE_SPIKE || kind == TYPE_FLAME_ROOT) spikes.push_back(object);
        else if (kind >= TYPE_FLY_POISON && kind <= TYPE_CRAZY_DOG) movingEnemies.push_back(object);
        else if ((kind >= TYPE_END_POINT && kind <= TYPE_GROUND) || kind == TYPE_DEPTH || kind == TYPE_INVISIBLE)
            cell->terrainObject = object;
        object->setCleanInstanceCallback(this, &SimpleMap::removeInstance);
        object->setSaveInstanceCallback(this, &SimpleMap::saveInstance);
    }
}

// coordinates -------------------------------------------------------------------------------

kb::Vec2 SimpleMap::getLocalPositionForCoordinate(int row, int column) const {
    return kb::Vec2(static_cast<float>(column) * kCell + 16, static_cast<float>(row) * kCell + 16);
}

kb::Vec2 SimpleMap::getWorldPositionForCoordinate(int row, int column) const {
    return convertToWorldSpace(getLocalPositionForCoordinate(row, column));
}

CELL_COORDINATE SimpleMap::getRelativeCoordinateForLocalPosition(const kb::Vec2& point) const {
    return CELL_COORDINATE(static_cast<int32_t>(std::floor(point.y / kCell)),
                           static_cast<int32_t>(std::floor(point.x / kCell)));
}

CELL_COORDINATE SimpleMap::getRelativeCoordinateForWorldPosition(const kb::Vec2& point) const {
    return getRelativeCoordinateForLocalPosition(convertToNodeSpace(point));
}

CELL* SimpleMap::getCell(int row, int column) const {
    if (column < 0 || column >= static_cast<int>(grid.size())) return nullptr;
    const auto& col = grid[static_cast<size_t>(column)];
    if (row < 0 || row >= static_cast<int>(col.size())) return nullptr;
    return col[static_cast<size_t>(row)];
}

void SimpleMap::freeGrid() {
    for (auto& column : grid)
        for (CELL* cell : column) delete cell;
    grid.clear();
}

}  // namespace kobrisk

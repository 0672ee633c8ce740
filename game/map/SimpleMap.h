#pragma once
// The layer that holds one level while it is played: the cell grid read from the level file, the
// platform and death regions, the hero, the streamed map objects and the camera (the map layer's
// own position inside the game scene layer). The map owns every object as its child; the grid
// and the lists hold plain pointers that the objects' clean and save callbacks keep current.
//
// Its work is split by topic across files: loading (SimpleMapLoading.cpp), regions
// (SimpleMapRegions.cpp), streaming (SimpleMapStreaming.cpp), camera and frame step
// (SimpleMapFrame.cpp), contacts (SimpleMapContacts.cpp) and level outcomes (SimpleMapOutcomes.cpp).

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Scene.h"
#include "model/GameTypes.h"
#include "model/MapAccess.h"
#include "render/SpriteFrame.h"
#include "tilemap/PropertyValue.h"

namespace kb {
class PhysicsContact;
class PhysicsContactPreSolve;
class PhysicsContactPostSolve;
class SkeletonAnimation;
class Sprite;
class TMXTiledMap;
class TMXLayer;
class TMXObjectGroup;
}  // namespace kb

namespace kobrisk {

class GameObject;
class LevelScore;
class Player;
class SimpleMap;

/// What the map asks of the layer it is a child of (the game scene layer), and how it tells that
/// layer how the level goes: the finish line, a tutorial sign, and the end dialogs, which the
/// layer builds. Each end of a level is reported once.
class MapHost {
public:
    virtual ~MapHost() = default;
    /// The hero crossed the complete line.
    virtual void setIsComplete(bool complete) = 0;
    /// The hero touched an unread tutorial sign.
    virtual void displayTutorial(int id) = 0;
    /// The level is lost (a death, or the end of the mentor's kick): opens the game-over dialog,
    /// whose buttons go to map.onGameOverDialogCallBack, and returns it (the map's end dialog);
    /// null when there is none. By default there is none.
    virtual kb::Node* showGameOverDialog(SimpleMap& map);
    /// The finish celebration is over: opens the level-complete dialog, whose buttons go to
    /// map.onGameCompleteDialogCallBack, with the rating prompt over it when `askForRating`, and
    /// returns the level-complete dialog; null when there is none. By default there is none.
    virtual kb::Node* showLevelCompleteDialog(SimpleMap& map, bool askForRating);
};

class SimpleMap : public kb::Layer, public MapAccess {
public:
    using GameObjectList = std::vector<GameObject*>;

    // loading ------------------------------------------------------------------------------
    /// Reads "sync_assets/Level%d.tmx" of the current level into the grid. A file that cannot be
    /// read leaves an empty map (isLoaded() false) after one log line.
    static SimpleMap* create();
    /// The same from any level file (tools, the simulator's --map, tests).
    static SimpleMap* createWithTileMapFile(const std::string& file);
    bool init() override;
    /// The body of createWithTileMapFile (for createAutoreleased); the same as initWithTileMapFile.
    bool init(const std::string& file) { return initWithTileMapFile(file); }
    bool initWithTileMapFile(const std::string& file);
    /// True when the level file was read; the game scene refuses to start otherwise.
    bool isLoaded() const { return loaded; }
    /// Places the hero on the start cell, adds the level's kunai, places the camera and builds
    /// the first screen. Called once after create.
    void loadMap();
    std::string getTileMapName() const;
    void loadTileMap(const std::string& file);
    // The per-cell readers of loadTileMap (tileRow counts from the top of the tile map). The kinds
    // built at once (invisible rocks, background tiles) and the start and finish searches are
    // queued and run by loadTileMap in column order once the grid is read, so the file is walked
    // in the order it is stored while the objects still come out left to right, bottom up.
    void createTerrainTile(kb::TMXTiledMap* map, const kb::TMXLayer* layer, CELL* cell, int tileRow, int column);
    void createBonusTile(kb::TMXTiledMap* map, const kb::TMXLayer* layer, CELL* cell, int tileRow, int column);
    void createEnemyTile(kb::TMXTiledMap* map, const kb::TMXLayer* layer, CELL* cell, int tileRow, int column);
    void createTerrainBgTile(kb::TMXTiledMap* map, const kb::TMXLayer* layer, CELL* cell, int tileRow, int column,
                             int presetAmount);
    bool getPlayerStartPosition(kb::TMXTiledMap* map, const kb::TMXLayer* layer, int tileRow, int column);
    kb::Vec2 getPlayerStartPosition() const { return playerStartPosition; }
    bool getLevelCompletePosition(kb::TMXTiledMap* map, const kb::TMXLayer* layer, int tileRow, int column);
    const kb::Rect& getLevelCompleteRect() const { return levelCompleteRect; }
    /// Builds every object recorded in a cell and files it by kind; the cell's list empties.
    void prepareGameObjectOnMap(CELL* cell);

    // grid and coordinates (cells are 32 × 32 points, row 0 at the bottom)
    static constexpr float kCellSize = 32;
    /// The cell's centre in map-local space: (column × 32 + 16, row × 32 + 16).
    kb::Vec2 getLocalPositionForCoordinate(int row, int column) const;
    kb::Vec2 getLocalPositionForCoordinate(const CELL_COORDINATE& c) const {
        return getLocalPositionForCoordinate(c.row, c.column);
    }
    kb::Vec2 getWorldPositionForCoordinate(int row, int column) const;
    kb::Vec2 getWorldPositionForCoordinate(const CELL_COORDINATE& c) const {
        return getWorldPositionForCoordinate(c.row, c.column);
    }
    /// Floor division by 32, so negative points give negative indices.
    CELL_COORDINATE getRelativeCoordinateForLocalPosition(const kb::Vec2& point) const {
        return CELL_COORDINATE(static_cast<int32_t>(std::floor(point.y / kCellSize)),
                               static_cast<int32_t>(std::floor(point.x / kCellSize)));
    }
    CELL_COORDINATE getRelativeCoordinateForWorldPosition(const kb::Vec2& point) const;
    /// The cell at (row, column), or null outside the grid.
    CELL* getCell(int row, int column) {
        return const_cast<CELL*>(static_cast<const SimpleMap*>(this)->getCell(row, column));
    }
    const CELL* getCell(int row, int column) const {
        if (column < 0 || column >= gridColumns || row < 0 || row >= gridRows) return nullptr;
        return &grid[static_cast<size_t>(row) * static_cast<size_t>(gridColumns) + static_cast<size_t>(column)];
    }
    int getColumnCount() const { return columnCount; }
    int getRowCount() const { return rowCount; }
    float getMapWidth() const { return mapWidth; }
    float getMapHeight() const { return mapHeight; }

    // platforms and death regions
    void createPlatforms(const kb::TMXObjectGroup& group);
    void createDeadObjects(const kb::TMXObjectGroup& group);
    /// Fills a region from one object's key/value map (points × content scale ÷ 4, y up).
    void generatePlatformPoints(const kb::PropertyMap& object, PLATFORM_REGION* region) const;
    void generateDeadPoints(const kb::PropertyMap& object, DEAD_REGION* region) const;
    /// The regions not dropped yet, in file order (a list made for the asking).
    std::vector<const PLATFORM_REGION*> getPlatformRegions() const;
    std::vector<const DEAD_REGION*> getDeadRegions() const;

    // streaming and instance lifecycle
    /// The cell range of the visible area (note the order of the parameters).
    void computeVisibleIndex(int& minColumn, int& maxColumn, int& maxRow, int& minRow) const;
    void prepareVisibleAreaFirstTime();
    /// The per-frame streaming step.
    void updateVisibleTerrainArea();
    /// The clean callback: forget a destroyed object.
    void removeInstance(kb::Node* node);
    /// The save callback: write a streamed-out object back into its spawn cell.
    void saveInstance(kb::Node* node);
    /// The same for a node already known as a GameObject (the map's objects' own callbacks).
    void removeObjectInstance(GameObject* object);
    void saveObjectInstance(GameObject* object);
    /// Objects that other objects produce at run time (burns and flames).
    void handleProduceGameObject(kb::Node* node) override;
    /// The embers a burn throws out to the edge of its reach (the node is named kBurnReachName).
    void showBurnReach(const kb::Vec2& position);
    static constexpr const char* kBurnReachName = "burn reach";
    /// A burn hurts the hero within this many points of it.
    static constexpr float kBurnReach = 128;
    static void killAnObjectFromVector(GameObject* object, GameObjectList& list);
    static void removeArrayGameObject(GameObjectList& list);
    void removeIndividualGameObject(kb::Node* node);
    /// Frees the grid, the regions and the lists, resets the score keeper, removes all children.
    void cleanMap();
    const GameObjectList& getProjectiles() const { return projectiles; }
    const GameObjectList& getMovingEnemies() const { return movingEnemies; }
    const GameObjectList& getSpikes() const { return spikes; }
    const GameObjectList& getInvisibleRocks() const { return invisibleRocks; }
    /// Every GameObject child of the map (the hero included).
    int countLiveObjects() const;

    // camera and frame step
    void run();
    void idle();
    void jump();
    void scrollDown();
    /// The rest of the frame after the hero moved: support, streaming, updates, camera, death.
    void balanceAfterCollide(const kb::Vec2& point);
    /// Frame update of the moving enemies, the spikes and the hero, with the fixed step 0.0167 s.
    void updateGameObjectFrame();
    /// (0, 0) once the level is over.
    kb::Vec2 getDeltaMove() const;
    float centerPlayerX() const;
    float centerPlayerY() const;
    void centerPlayerInMap();
    void pauseMap();
    void resumeMap();
    /// The hero's body, then every invisible rock's; once, when the level starts.
    void createBody();
    const kb::Size& getVisibleSize() const { return visibleSize; }
    void setVisibleSize(const kb::Size& size) { visibleSize = size; }
    MOVE_DIRECTION getCurrentMoveDirection() const { return currentMoveDirection; }
    void setCurrentMoveDirection(MOVE_DIRECTION d) { currentMoveDirection = d; }
    Player* getPlayer() const { return player; }
    bool getIsLevelOver() const { return levelOver; }
    bool getIsDeathZone() const { return deathZone; }

    // contacts (registered as one listener of this node each time it enters)
    bool onContactBegin(kb::PhysicsContact& contact);
    void onContactPostSolve(kb::PhysicsContact& contact, const kb::PhysicsContactPostSolve& solve);
    void onContactSeparate(kb::PhysicsContact& contact);
    void setContactBelow(kb::Node* node, CONTACT_OBJECT_TYPE type);
    void setContactRight(kb::Node* node, CONTACT_OBJECT_TYPE type);
    void setContactTop(kb::Node* node, CONTACT_OBJECT_TYPE type);
    bool willPlayerContactRight(float top) const;
    void resolveCollisionException();
    /// Breaks the stomped row: up to two cells left of the coordinate, the cell and one right.
    void runAnimPlayerScroll(GAME_OBJECT_TYPE_2 kind, CELL_COORDINATE coordinate);
    kb::Node* getContactBelowNode() const { return contactBelowNode; }
    CONTACT_OBJECT_TYPE getContactBelowType() const { return contactBelowType; }
    kb::Node* getContactRightNode() const { return contactRightNode; }
    kb::Node* getContactTopNode() const { return contactTopNode; }

    // level outcomes
    void playerDie();
    void lostLife();
    void levelComplete();
    void levelCompleteAnim();
    void afterCompleteLevelGame();
    void showDialogGameOver();
    void showDialogComplete();
    void onGameOverDialogCallBack(DialogAction action);
    void onGameCompleteDialogCallBack(DialogAction action);
    void onTryAgainButtonClick();
    void onNextButtonClick();
    void onMapButtonClick();
    void masterAngry() override;
    void removeMasterAngry() override;
    void masterKick() override;
    void addSpineMaster();
    void addSpinePlayerFly();
    /// Throws a kunai.
    void shoot();
    /// A one-shot particle effect at a map-local position.
    void runParticle(const std::string& file, const kb::Vec2& position);
    void setHandleDialog(std::function<void()> show, std::function<void()> close);
    void setGameSceneReturnMenuCallback(std::function<void()> callback);
    void setGameSceneUpdateControlButtonCallback(std::function<void()> callback);
    kb::Node* getEndDialog() const { return endDialog; }
    kb::SkeletonAnimation* getFlyNode() const { return flyNode; }
    kb::SkeletonAnimation* getKickMentorNode() const { return kickMentorNode; }
    kb::SkeletonAnimation* getMentorNode() const { return mentorNode; }

    void onEnter() override;
    void onExit() override;
    /// A resized window or a turned phone: the streaming window, the camera's bounds and its
    /// centre line follow the new screen, and the cells it newly shows are built at once.
    void onVisibleSizeChanged(const kb::Size& from, const kb::Size& to) override;
    ~SimpleMap() override;

private:
    /// The regions of one kind, each owned here. The view only reaches a region once the right
    /// edge of the visible area is at its left edge, and until then nothing can happen to it: such
    /// regions wait aside, nearest last, so a frame walks only those the view has reached.
    template <class Region> struct RegionStream {
        struct Entry {
            std::unique_ptr<Region> region;
            uint32_t order = 0;  // place in the file
            float left = 0;      // the lower of the bounds' two x edges
        };
        std::vector<Entry> reached;  // in file order
        std::vector<Entry> waiting;  // by left edge, furthest first
        uint32_t count = 0;

        void add(std::unique_ptr<Region> region);
        /// Moves the regions whose left edge is not right of `right` over to `reached`.
        void reach(float right);
        std::vector<const Region*> all() const;
        void clear() {
            reached.clear();
            waiting.clear();
            count = 0;
        }
    };
    /// The per-frame region step of updateVisibleTerrainArea: regions build their nodes as they
    /// come into view, drop them as they leave it, and are forgotten once behind the camera.
    void streamRegions(const kb::Rect& visible);
    void freeGrid();
    /// One list's part of updateGameObjectFrame.
    void updateObjects(GameObjectList& list);
    /// killAnObjectFromVector, but the list updateObjects walks keeps a gap (null) until its walk ends.
    void forgetFromList(GameObject* object, GameObjectList& list);
    void lookUpSharedFrames();
    /// What a queued tile of loadTileMap does once the grid is read.
    enum class PendingKind : uint8_t { InvisibleRock, Background, PlayerSearch };
    struct PendingTile {
        int32_t column = 0, tileRow = 0;
        PendingKind kind = PendingKind::PlayerSearch;
        TILE_MAP_DATA data;
    };
    /// The record one tile gives (TYPE_EMPTY for none), read afresh.
    TILE_MAP_DATA readRecord(kb::TMXTiledMap* map, const kb::TMXLayer* layer, int tileRow, int column,
                             void (*reader)(const kb::PropertyMap&, TILE_MAP_DATA&), int presetAmount) const;
    /// The pool's shared record for one tile (RecordPool::kNone for none). Tile readers without
    /// side effects are read once per tile id for the length of one load (`family` tells the
    /// readers apart).
    int32_t sharedRecord(kb::TMXTiledMap* map, const kb::TMXLayer* layer, int tileRow, int column,
                         void (*reader)(const kb::PropertyMap&, TILE_MAP_DATA&), int presetAmount, int family);
    int32_t sharedRecordOf(kb::TMXTiledMap* map, uint32_t gid, void (*reader)(const kb::PropertyMap&, TILE_MAP_DATA&),
                           int presetAmount, int family);
    /// createTerrainTile with the tile's id already read (the load's sweep has it at hand).
    void fileTerrainTile(kb::TMXTiledMap* map, uint32_t gid, CELL* cell, int tileRow, int column);
    void runPendingTiles(kb::TMXTiledMap* map, const kb::TMXLayer* playerLayer);
    /// The death as it plays out once the level is over: the game scene's pop-up hook, then the
    /// hero vanishes (or drops out of the screen) and the game-over dialog opens.
    void startDeathSequence();
    MapHost* host() const;
    /// The confetti at the finish line, read when the map loads.
    static constexpr const char* kFinishConfetti = "particle/confetti_1.plist";
    /// computeVisibleIndex from the visible area's origin already in map space.
    void visibleIndexFrom(kb::Vec2 origin, int& minColumn, int& maxColumn, int& maxRow, int& minRow) const;
    /// At load: reads what the objects will read in play (breaking skeletons, the finish
    /// confetti) and puts memory for the scenery that streams in and out (one view of
    /// `visibleColumns` at a time) into the object pool, so that play does neither.
    void prepareStreaming(int visibleColumns);
    /// A recorded support, wall or ceiling is leaving the map: forget it as its separation would.
    void forgetContactNode(kb::Node* node);
    bool onPlayerContactBegin(kb::Node* other, uint32_t category);
    struct PlayerContactRules;  // one rule per category of what the hero touches (SimpleMapContacts.cpp)
    void onContactBeginWithoutPlayer(kb::Node* a, uint32_t categoryA, kb::Node* b, uint32_t categoryB);
    void classifySolidContact(kb::Node* other, uint32_t category);
    float topOfContact(kb::Node* node, CONTACT_OBJECT_TYPE type) const;

    // loading
    bool loaded = false;
    std::string tileMapFile;           // empty: the current level's file
    RecordPool recordPool{kCellSize};  // the cells' spawn records
    // The frame each shared scenery record's imageIndex names (rocks, weak rocks, ground), looked
    // up once a load instead of once for each of the thousands of tiles that stream in; null
    // where there is none then (the kind looks it up by name as it is built). By shared record.
    std::vector<kb::RefPtr<kb::SpriteFrame>> sharedFrames;
    std::vector<CELL> grid;  // row by row from the bottom: [row × gridColumns + column]
    int gridColumns = 0, gridRows = 0;
    std::vector<PendingTile> pendingTiles;  // during loadTileMap only
    // Per-load memo of the side-effect-free tile readers: (family, tile id) to its shared record,
    // a table over the tile sets' ids and a map for any others.
    static constexpr int32_t kMemoUnread = -2;
    std::vector<int32_t> recordMemo;  // [family × memoSpan + tile id]
    uint64_t memoSpan = 0;
    std::unordered_map<uint64_t, int32_t> recordMemoSpill;
    GameObjectList invisibleRocks;
    kb::Vec2 playerStartPosition;
    kb::Rect levelCompleteRect;
    Player* player = nullptr;
    kb::Vec2 lastPlayerPosition;
    LevelScore* levelScore = nullptr;
    float mapWidth = 0, mapHeight = 0;
    int columnCount = 0, rowCount = 0;
    kb::Size visibleSize;
    MOVE_DIRECTION currentMoveDirection = DIRECTION_RIGHT;

    // streaming
    kb::Vec2 visibleAreaOrigin{-32, -32};
    kb::Size visibleAreaSize;
    int cachedMinColumn = 0, cachedMaxColumn = 0, cachedMaxRow = 0, cachedMinRow = 0;
    GameObjectList projectiles;
    GameObjectList movingEnemies;
    GameObjectList spikes;
    // The list updateObjects walks, and whether an update took objects out of it meanwhile.
    GameObjectList* walkedList = nullptr;
    bool walkLeftGaps = false;
    RegionStream<PLATFORM_REGION> platformRegions;
    RegionStream<DEAD_REGION> deadRegions;

    // camera and frame step
    float leftMargin = 128;
    float verticalCentreLine = 0;
    float lowestMapX = 0, lowestMapY = 0;
    kb::Vec2 deltaMove;
    bool levelOver = false;
    bool deathZone = false;

    // contacts
    kb::Node* contactBelowNode = nullptr;
    CONTACT_OBJECT_TYPE contactBelowType = CONTACT_NONE;
    kb::Node* contactRightNode = nullptr;
    CONTACT_OBJECT_TYPE contactRightType = CONTACT_NONE;
    kb::Node* contactTopNode = nullptr;
    kb::Ref* contactListener = nullptr;  // owned by the event dispatcher

    // outcomes
    kb::SkeletonAnimation* mentorNode = nullptr;
    kb::Node* endDialog = nullptr;
    kb::Sprite* angryMentorSprite = nullptr;
    kb::SkeletonAnimation* flyNode = nullptr;         // child of the map's parent
    kb::SkeletonAnimation* kickMentorNode = nullptr;  // child of the map
    std::function<void()> showDialogCallback;
    std::function<void()> closeDialogCallback;
    std::function<void()> returnMenuCallback;
    std::function<void()> updateControlButtonCallback;
};

}  // namespace kobrisk

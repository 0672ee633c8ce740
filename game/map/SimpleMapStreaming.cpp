// Building objects as their cells come into view and letting them go behind the camera; the
// objects' two ways out (forgotten for good, or written back into their spawn cell).
#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "actions/ActionManager.h"
#include "core/Director.h"
#include "core/Log.h"
#include "core/VectorStash.h"
#include "map/BasePlatform.h"
#include "map/SimpleMap.h"
#include "model/GameObject.h"
#include "objects/BreakableTerrain.h"
#include "objects/ObjectFactory.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsShape.h"
#include "player/Player.h"
#include "render/ParticleSystemQuad.h"
#include "render/Sprite.h"
#include "scene/LevelScore.h"
#include "services/AchievementManager.h"
#include "skeleton/SkeletonAnimation.h"

namespace kobrisk {

namespace {
constexpr int kBurnDamage = -4;

// This tests a range of enum values, so each type declared between TYPE_FLY_POISON and
// TYPE_CRAZY_DOG counts as a moving enemy. Reordering the enum changes which list an object is
// looked for in.
bool isMovingEnemy(GAME_OBJECT_TYPE_2 t) { return t >= TYPE_FLY_POISON && t <= TYPE_CRAZY_DOG; }
bool isSpikeKind(GAME_OBJECT_TYPE_2 t) { return t == TYPE_SPIKE || t == TYPE_FLAME_ROOT; }
}  // namespace

void SimpleMap::computeVisibleIndex(int& minColumn, int& maxColumn, int& maxRow, int& minRow) const {
    visibleIndexFrom(convertToNodeSpace(visibleAreaOrigin), minColumn, maxColumn, maxRow, minRow);
}

void SimpleMap::visibleIndexFrom(kb::Vec2 p0, int& minColumn, int& maxColumn, int& maxRow, int& minRow) const {
    kb::Vec2 p1 = p0 + kb::Vec2(visibleAreaSize.width, visibleAreaSize.height);
    p0.x = std::max(p0.x, 0.0f);
    p0.y = std::max(p0.y, 0.0f);
    p1.x = std::min(p1.x, mapWidth);
    p1.y = std::min(p1.y, mapHeight);
    CELL_COORDINATE c0 = getRelativeCoordinateForLocalPosition(p0);
    CELL_COORDINATE c1 = getRelativeCoordinateForLocalPosition(p1);
    minColumn = std::max(c0.column, 0);
    maxColumn = std::min(c1.column, columnCount - 1);
    maxRow = std::min(c1.row, rowCount - 1);
    minRow = std::max(c0.row, 0);
}

void SimpleMap::prepareStreaming(int visibleColumns) {
    // One pass over the level's records. What the objects will read while the level plays (the
    // breaking skeletons) is read now, before the first frame. And scenery is built as its column
    // comes into view and goes when the column leaves on the left: at most the records of one
    // view's width of columns (plus the one arriving) live at once, and memory for that many
    // waits in the object pool.
    constexpr GAME_OBJECT_TYPE_2 kinds[] = {TYPE_ROCK, TYPE_WEAK_ROCK, TYPE_GROUND};
    constexpr size_t kKinds = std::size(kinds);
    const size_t columns = static_cast<size_t>(std::max(columnCount, 0));
    std::vector<int> perColumn(columns * kKinds, 0);
    size_t records = 0;                           // all but the scenery
    std::map<GAME_OBJECT_TYPE_2, size_t> others;  // bonuses and enemies stay until taken or killed
    std::vector<kb::SkeletonData*> breaks;        // the looks of the breaks
    for (int c = 0; c < columnCount; ++c)
        for (int r = 0; r < rowCount; ++r) {
            const CELL* cell = getCell(r, c);
            if (!cell) continue;
            for (const TILE_MAP_DATA& record : cell->objects) {
                if (kb::SkeletonData* look = BreakableTerrain::preloadBreakingSkeleton(record.type, record.amount);
                    look && std::find(breaks.begin(), breaks.end(), look) == breaks.end())
                    breaks.push_back(look);
                bool scenery = false;
                for (size_t k = 0; k < kKinds; ++k)
                    if (record.type == kinds[k]) {
                        ++perColumn[static_cast<size_t>(c) * kKinds + k];
                        scenery = true;
                    }
                if (!scenery) {
                    ++records;
                    ++others[record.type];
                }
            }
        }
    const size_t window = static_cast<size_t>(std::max(visibleColumns, 1) + 1);
    ObjectMemory memory;
    size_t sceneryAtOnce = 0;
    for (size_t k = 0; k < kKinds; ++k) {
        int inWindow = 0, most = 0;
        for (size_t c = 0; c < columns; ++c) {
            inWindow += perColumn[c * kKinds + k];
            if (c >= window) inWindow -= perColumn[(c - window) * kKinds + k];
            most = std::max(most, inWindow);
        }
        if (most > 0) memory.add(kinds[k], static_cast<size_t>(most));
        sceneryAtOnce += static_cast<size_t>(most);
    }
    for (const auto& [kind, count] : others) memory.add(kind, count);
    for (kb::SkeletonData* look : breaks) memory.addSkeletons(look, BreakableTerrain::kBreaksAtOnce);
    // Room now for every record but the scenery in the lists of live objects, so they do not grow as
    // the objects stream in.
    movingEnemies.reserve(records);
    spikes.reserve(records);
    // And room for what those objects do once built: the map's list of children; the lists the
    // nodes' first children take (given back by nodes gone before: some wait from now); their
    // skeletons' and their own updates, their first actions, and the wait-then-call sequences that
    // breaks and deaths run (made once and let go, so their memory waits in the pools).
    constexpr size_t kBeyondRecords = 32, kSequencesAtOnce = 16, kChildListCapacity = 4, kAutoreleasedPerObject = 4;
    const size_t streamed = records + sceneryAtOnce;
    reserveChildren(getChildrenCount() + streamed + kBeyondRecords);
    for (size_t i = 0; i < streamed + kBeyondRecords; ++i) {
        std::vector<kb::Node*> spare;
        spare.reserve(kChildListCapacity);
        kb::VectorStash<kb::Node*>::give(std::move(spare));
    }
    projectiles.reserve(projectiles.size() + kBeyondRecords);
    recordPool.reserveForPlay(records);
    // The regions built as they come into view: their lists and nodes.
    platformRegions.reached.reserve(platformRegions.count);
    deadRegions.reached.reserve(deadRegions.count);
    memory.addBlocks(sizeof(BasePlatform), platformRegions.count);
    memory.addBlocks(sizeof(Death), deadRegions.count);
    // Their bodies and the bodies' shapes (which share the objects' pools; an edge chain has
    // several), and the end point's marker.
    const size_t bodies = streamed + platformRegions.count + deadRegions.count + kBeyondRecords;
    memory.addBlocks(sizeof(kb::PhysicsBody), bodies);
    memory.addBlocks(sizeof(kb::PhysicsShape), 2 * bodies);
    memory.addBlocks(sizeof(kb::Sprite), kBeyondRecords);
    memory.reserve();
    // The frames that build a column of objects hand each object, body and skeleton to the
    // autorelease pool; the score keeps a record per kind counted.
    kb::AutoreleasePool::getInstance().reserve(kAutoreleasedPerObject * (streamed + kBeyondRecords));
    LevelScore::getInstance()->reserveKinds(others.size());
    kb::Director* director = kb::Director::getInstance();
    director->getScheduler()->reserveUpdates(2 * streamed + kBeyondRecords);
    director->getActionManager()->reserve(streamed + kBeyondRecords, 3);
    for (size_t i = 0; i < kSequencesAtOnce; ++i)
        kb::Sequence::create(kb::DelayTime::create(0), kb::CallFunc::create(nullptr));
    kb::ParticleSystemQuad::preloadFile(kFinishConfetti);
    // The achievements read their stored counts on first use: here, not at the first bonus eaten.
    AchievementManager::getInstance();
}

void SimpleMap::prepareVisibleAreaFirstTime() {
    computeVisibleIndex(cachedMinColumn, cachedMaxColumn, cachedMaxRow, cachedMinRow);
    prepareStreaming(cachedMaxColumn - cachedMinColumn + 1);
    for (int c = cachedMinColumn; c <= cachedMaxColumn; ++c)
        for (int r = cachedMinRow; r <= cachedMaxRow; ++r) prepareGameObjectOnMap(getCell(r, c));
}

void SimpleMap::updateVisibleTerrainArea() {
    // The visible area's origin in map space, once per frame: the cell range and the regions'
    // test both start from it.
    const kb::Vec2 visibleOrigin = convertToNodeSpace(visibleAreaOrigin);
    int minColumn = 0, maxColumn = 0, maxRow = 0, minRow = 0;
    visibleIndexFrom(visibleOrigin, minColumn, maxColumn, maxRow, minRow);

    // One column, row or side at a time, whatever the size of the step.
    if (cachedMinColumn < minColumn) {
        for (int r = 0; r < rowCount; ++r) {
            CELL* cell = getCell(r, cachedMinColumn);
            if (cell && cell->terrainObject) cell->terrainObject->removeInstance();
        }
    }
    if (cachedMaxColumn < maxColumn)
        for (int r = minRow; r <= maxRow; ++r) prepareGameObjectOnMap(getCell(r, maxColumn));
    if (cachedMaxRow < maxRow)
        for (int c = minColumn; c <= maxColumn; ++c) prepareGameObjectOnMap(getCell(maxRow, c));
    if (minRow < cachedMinRow)
        for (int c = minColumn; c <= maxColumn; ++c) prepareGameObjectOnMap(getCell(minRow, c));
    cachedMinColumn = minColumn;
    cachedMaxColumn = maxColumn;
    cachedMaxRow = maxRow;
    cachedMinRow = minRow;

    streamRegions(kb::Rect(visibleOrigin, visibleAreaSize));
}

void SimpleMap::removeInstance(kb::Node* node) { removeObjectInstance(dynamic_cast<GameObject*>(node)); }

void SimpleMap::removeObjectInstance(GameObject* object) {
    if (!object) return;
    forgetContactNode(object);
    GAME_OBJECT_TYPE_2 kind = object->getObjectType();
    if ((kind >= TYPE_END_POINT && kind <= TYPE_GROUND) || kind == TYPE_DEPTH) {
        CELL_COORDINATE c = getRelativeCoordinateForLocalPosition(object->getSavePosition());
        if (CELL* cell = getCell(c.row, c.column)) {
            if (cell->terrainObject == object) cell->terrainObject = nullptr;
        }
    } else if (isMovingEnemy(kind)) {
        forgetFromList(object, movingEnemies);
    } else if (isSpikeKind(kind)) {
        forgetFromList(object, spikes);
    } else if (kind == TYPE_KUNAI || kind == TYPE_FLAME) {
        forgetFromList(object, projectiles);
    }
}

void SimpleMap::saveInstance(kb::Node* node) { saveObjectInstance(dynamic_cast<GameObject*>(node)); }

void SimpleMap::saveObjectInstance(GameObject* object) {
    if (!object) return;
    forgetContactNode(object);
    CELL_COORDINATE spawn = object->getInitCoordinate();
    CELL* cell = getCell(spawn.row, spawn.column);
    TILE_MAP_DATA data;
    data.coordinate = spawn;
    data.position = getLocalPositionForCoordinate(spawn);
    object->serializedInstanceData(data);
    data.type = object->getObjectType();
    if (isMovingEnemy(data.type)) forgetFromList(object, movingEnemies);
    else if (isSpikeKind(data.type)) forgetFromList(object, spikes);
    // A saved terrain object is about to go: its cell must not keep pointing at it.
    CELL_COORDINATE standing = getRelativeCoordinateForLocalPosition(object->getSavePosition());
    if (CELL* here = getCell(standing.row, standing.column); here && here->terrainObject == object)
        here->terrainObject = nullptr;
    if (cell) cell->objects.push_back(data);
}

void SimpleMap::handleProduceGameObject(kb::Node* node) {
    auto* object = dynamic_cast<GameObject*>(node);
    if (!object) return;
    if (object->getObjectType() == TYPE_BURN) {
        showBurnReach(object->getPosition());
        if (player && object->getPosition().distance(player->getPosition()) < kBurnReach && !player->getIsImmotal()) {
            player->setImmotal();
            LevelScore::getInstance()->changeNumberBlood(kBurnDamage);
        }
    } else if (object->getObjectType() == TYPE_FLAME) {
        object->setCleanInstanceCallback<&SimpleMap::removeObjectInstance>(this);
        addChild(object);
        projectiles.push_back(object);
    }
}

void SimpleMap::showBurnReach(const kb::Vec2& at) {
    // A ring of embers that spreads exactly as far as the burn hurts, so the reach can be learnt.
    kb::ParticleConfig c;
    c.mode = kb::ParticleConfig::Mode::RADIUS;
    c.maxParticles = 48;
    c.duration = 0.05f;
    c.emissionRate = 960;
    c.life = 0.45f;
    c.angle = 0;
    c.angleVar = 180;
    c.startRadius = 4;
    c.endRadius = kBurnReach;
    c.startSize = 14;
    c.endSize = 6;
    c.startColor = kb::Color4F(1.0f, 0.75f, 0.2f, 1.0f);
    c.endColor = kb::Color4F(0.9f, 0.2f, 0.1f, 0.0f);
    c.blend = kb::BlendMode::ADDITIVE;
    kb::ParticleSystemQuad* embers = kb::ParticleSystemQuad::createWithConfig(c);
    if (!embers) return;
    embers->setName(kBurnReachName);
    embers->setPosition(at);
    embers->setAutoRemoveOnFinish(true);
    embers->setGlobalZOrder(-42);
    addChild(embers);
}

// Erases the first match and does nothing if the object is not listed. The node keeps its parent.
void SimpleMap::killAnObjectFromVector(GameObject* object, GameObjectList& list) {
    auto it = std::find(list.begin(), list.end(), object);
    if (it != list.end()) list.erase(it);
}

void SimpleMap::forgetFromList(GameObject* object, GameObjectList& list) {
    if (&list != walkedList) return killAnObjectFromVector(object, list);
    auto it = std::find(list.begin(), list.end(), object);
    if (it == list.end()) return;
    *it = nullptr;
    walkLeftGaps = true;
}

void SimpleMap::removeArrayGameObject(GameObjectList& list) { list.clear(); }

void SimpleMap::removeIndividualGameObject(kb::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

void SimpleMap::cleanMap() {
    freeGrid();
    platformRegions.clear();
    deadRegions.clear();
    removeArrayGameObject(projectiles);
    removeArrayGameObject(movingEnemies);
    removeArrayGameObject(spikes);
    LevelScore::getInstance()->reset();
    // The regions' nodes go with the children.
    removeAllChildrenWithCleanup(true);
    // The children are gone: nothing recorded may point at them any more.
    contactBelowNode = contactRightNode = contactTopNode = nullptr;
    mentorNode = nullptr;
    kickMentorNode = nullptr;
    if (flyNode) flyNode->removeFromParentAndCleanup(true);
    flyNode = nullptr;
    player = nullptr;
    invisibleRocks.clear();
}

// Counts direct children only, so objects nested deeper are left out.
int SimpleMap::countLiveObjects() const {
    int n = 0;
    for (kb::Node* child : getChildren())
        if (dynamic_cast<GameObject*>(child)) ++n;
    return n;
}

}  // namespace kobrisk

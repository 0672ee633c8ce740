/*
 * Turns level records into objects and works out the memory they will need. createGameObject sorts
 * a record's type into the terrain, bonus or enemy family and leaves the rest to that family's
 * create. ObjectMemory collects counts, as blocks by size and skeletons by their data, and reserve
 * then claims room for the sums, so it has to come after the last add. The tile readers pass
 * straight on to the families.
 */
#include "objects/ObjectFactory.h"

#include <algorithm>

#include "loading/SkeletonPool.h"
#include "objects/BaseBonus.h"
#include "objects/BaseEnemy.h"
#include "objects/BaseTerrain.h"
#include "objects/BreakableTerrain.h"
#include "objects/CrazyDog.h"
#include "objects/DragonSpike.h"
#include "objects/DummyPanda.h"
#include "objects/Flame.h"
#include "objects/FlameRoot.h"
#include "objects/FlyPoison.h"
#include "objects/Mutagen.h"
#include "objects/Pizza.h"
#include "objects/Spike.h"
#include "skeleton/SkeletonAnimation.h"

namespace kobrisk {

GameObject* createGameObject(TILE_MAP_DATA& data, kb::SpriteFrame* imageFrame) {
    switch (data.type) {
        case TYPE_END_POINT:
        case TYPE_START_POINT:
        case TYPE_COMPLETE_LINE:
        case TYPE_ROCK:
        case TYPE_WEAK_ROCK:
        case TYPE_GROUND:
        case TYPE_TUTORIAL:
        case TYPE_DEPTH:
        case TYPE_INVISIBLE: return BaseTerrain::create(data, imageFrame);
        case TYPE_MUTAGEN:
        case TYPE_PIZZA: return BaseBonus::create(data);
        case TYPE_FLY_POISON:
        case TYPE_DUMMY_PANDA:
        case TYPE_DRAGON_SPIKE:
        case TYPE_CRAZY_DOG:
        case TYPE_SPIKE:
        case TYPE_FLAME_ROOT: return BaseEnemy::create(data);
        default: return nullptr;  // empty, burns, projectiles and the hero are never read from a level
    }
}

namespace {
// Flames a nozzle may have in the air at once.
constexpr size_t kFlamesPerRoot = 3;
// Beyond this many skeletons of a kind the rest are made in play (the pools keep what they get).
constexpr size_t kMostReservedSkeletons = 128;

// Takes the size of the concrete class, since a smaller base size could fall into another block
// size. 0 means that no object blocks are counted for the kind.
size_t objectSize(GAME_OBJECT_TYPE_2 kind) {
    switch (kind) {
        case TYPE_ROCK: return sizeof(Rock);
        case TYPE_WEAK_ROCK: return sizeof(WeakRock);
        case TYPE_GROUND: return sizeof(Ground);
        case TYPE_MUTAGEN: return sizeof(Mutagen);
        case TYPE_PIZZA: return sizeof(Pizza);
        case TYPE_FLY_POISON: return sizeof(FlyPoison);
        case TYPE_DUMMY_PANDA: return sizeof(DummyPanda);
        case TYPE_DRAGON_SPIKE: return sizeof(DragonSpike);
        case TYPE_CRAZY_DOG: return sizeof(CrazyDog);
        case TYPE_SPIKE: return sizeof(Spike);
        case TYPE_FLAME_ROOT: return sizeof(FlameRoot);
        case TYPE_FLAME: return sizeof(Flame);
        default: return 0;
    }
}

bool hasSkeleton(GAME_OBJECT_TYPE_2 kind) {
    switch (kind) {
        case TYPE_MUTAGEN:
        case TYPE_PIZZA:
        case TYPE_FLY_POISON:
        case TYPE_DUMMY_PANDA:
        case TYPE_DRAGON_SPIKE:
        case TYPE_CRAZY_DOG:
        case TYPE_SPIKE:
        case TYPE_FLAME_ROOT:
        case TYPE_FLAME: return true;
        default: return false;
    }
}
}  // namespace

void ObjectMemory::add(GAME_OBJECT_TYPE_2 kind, size_t count) {
    if (const size_t size = objectSize(kind)) addBlocks(size, count);
    // For 200 pizzas this counts 200 object blocks but 128 skeletons. The limit holds for one call
    // while addSkeletons sums across calls, so a kind's whole count belongs in a single call.
    if (hasSkeleton(kind))
        addSkeletons(SkeletonPool::getInstance()->getSkeletonDataWithGameObjectType(kind),
                     std::min(count, kMostReservedSkeletons));
    // Five nozzles add 15 flames with their skeletons. The nested call ends there, as a flame adds
    // no further kind.
    if (kind == TYPE_FLAME_ROOT) add(TYPE_FLAME, kFlamesPerRoot * count);
}

void ObjectMemory::addSkeletons(kb::SkeletonData* data, size_t count) {
    if (!data || count == 0) return;
    // Entries are matched by pointer, so kinds that share one skeleton data end up in one entry
    // with the summed count.
    for (auto& [kept, n] : skeletons)
        if (kept == data) {
            n += count;
            return;
        }
    skeletons.emplace_back(data, count);
}

void ObjectMemory::addBlocks(size_t size, size_t count) {
    // Sizes that come to the same block share one total; a size for which blockSize gives 0 is
    // left out.
    if (const size_t block = kb::Ref::blockSize(size)) blocksBySize[block] += count;
}

void ObjectMemory::reserve() {
    // The skeleton nodes and their entries (the one playing and the one replacing it) take blocks
    // of the same lists as the objects.
    std::vector<std::pair<kb::SkeletonData*, size_t>> kinds;
    kinds.reserve(skeletons.size());
    for (const auto& [data, count] : skeletons) {
        kinds.emplace_back(data.get(), count);
        // Has to run before the reserveBlocks loop, which reads the totals raised here: 10
        // skeletons add 10 node blocks and 20 entry blocks. The totals are not cleared, so a
        // second reserve would count these again.
        addBlocks(sizeof(kb::SkeletonAnimation), count);
        addBlocks(sizeof(kb::TrackEntry), 2 * count);
    }
    for (const auto& [block, count] : blocksBySize) kb::Ref::reserveBlocks(block, count);
    kb::SkeletonAnimation::reserveInstances(kinds);
}

void parseTerrainTile(const kb::PropertyMap& properties, TILE_MAP_DATA& data) { BaseTerrain::parse(properties, data); }

void parseBonusTile(const kb::PropertyMap& properties, TILE_MAP_DATA& data) { BaseBonus::parse(properties, data); }

void parseEnemyTile(const kb::PropertyMap& properties, TILE_MAP_DATA& data) { BaseEnemy::parse(properties, data); }

// DummyPanda::parse adds one to the level's panda total and its parseForBalance does not, which is
// why counting needs a reader of its own.
void parseEnemyTileForBalance(const kb::PropertyMap& properties, TILE_MAP_DATA& data) {
    BaseEnemy::parseForBalance(properties, data);
}

}  // namespace kobrisk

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

GameObject* createGameObject(TILE_MAP_DATA& data) {
    switch (data.type) {
        case TYPE_END_POINT:
        case TYPE_START_POINT:
        case TYPE_COMPLETE_LINE:
        case TYPE_ROCK:
        case TYPE_WEAK_ROCK:
        case TYPE_GROUND:
        case TYPE_TUTORIAL:
        case TYPE_DEPTH:
        case TYPE_INVISIBLE: return BaseTerrain::create(data);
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

void reserveSkeletons(GAME_OBJECT_TYPE_2 kind, size_t count) {
    kb::SkeletonAnimation::reserveInstances(SkeletonPool::getInstance()->getSkeletonDataWithGameObjectType(kind),
                                            std::min(count, kMostReservedSkeletons));
}
}  // namespace

void reserveObjectMemory(GAME_OBJECT_TYPE_2 kind, size_t count) {
    // The kinds with a skeleton: the nodes they will make, too.
    switch (kind) {
        case TYPE_MUTAGEN:
        case TYPE_PIZZA:
        case TYPE_FLY_POISON:
        case TYPE_DUMMY_PANDA:
        case TYPE_DRAGON_SPIKE:
        case TYPE_CRAZY_DOG:
        case TYPE_SPIKE: reserveSkeletons(kind, count); break;
        case TYPE_FLAME_ROOT:
            reserveSkeletons(kind, count);
            kb::Ref::reserveBlocks(sizeof(Flame), kFlamesPerRoot * count);
            reserveSkeletons(TYPE_FLAME, kFlamesPerRoot * count);
            break;
        default: break;
    }
    switch (kind) {
        case TYPE_ROCK: kb::Ref::reserveBlocks(sizeof(Rock), count); break;
        case TYPE_WEAK_ROCK: kb::Ref::reserveBlocks(sizeof(WeakRock), count); break;
        case TYPE_GROUND: kb::Ref::reserveBlocks(sizeof(Ground), count); break;
        case TYPE_MUTAGEN: kb::Ref::reserveBlocks(sizeof(Mutagen), count); break;
        case TYPE_PIZZA: kb::Ref::reserveBlocks(sizeof(Pizza), count); break;
        case TYPE_FLY_POISON: kb::Ref::reserveBlocks(sizeof(FlyPoison), count); break;
        case TYPE_DUMMY_PANDA: kb::Ref::reserveBlocks(sizeof(DummyPanda), count); break;
        case TYPE_DRAGON_SPIKE: kb::Ref::reserveBlocks(sizeof(DragonSpike), count); break;
        case TYPE_CRAZY_DOG: kb::Ref::reserveBlocks(sizeof(CrazyDog), count); break;
        case TYPE_SPIKE: kb::Ref::reserveBlocks(sizeof(Spike), count); break;
        case TYPE_FLAME_ROOT: kb::Ref::reserveBlocks(sizeof(FlameRoot), count); break;
        default: break;
    }
}

void parseTerrainTile(const kb::PropertyMap& properties, TILE_MAP_DATA& data) { BaseTerrain::parse(properties, data); }

void parseBonusTile(const kb::PropertyMap& properties, TILE_MAP_DATA& data) { BaseBonus::parse(properties, data); }

void parseEnemyTile(const kb::PropertyMap& properties, TILE_MAP_DATA& data) { BaseEnemy::parse(properties, data); }

void parseEnemyTileForBalance(const kb::PropertyMap& properties, TILE_MAP_DATA& data) {
    BaseEnemy::parseForBalance(properties, data);
}

}  // namespace kobrisk

/*
 * Turns skeleton files into data shared by object kind. A kind gives a base name, the name gives a
 * JSON and an atlas path, and the parsed result is held by reference in a map. loadCommonData
 * fills the common map and purgePool empties it, while loadDataWithLevelID moves on to world
 * loading only when the level's world differs from the current one. Lookups read the maps and
 * parse nothing.
 */
#include "loading/SkeletonPool.h"

#include "core/Log.h"
#include "model/GameRules.h"
#include "skeleton/Atlas.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"

namespace kobrisk {

SkeletonPool* SkeletonPool::getInstance() {
    static kb::RefPtr<SkeletonPool> instance = [] {
        auto* pool = new SkeletonPool();
        pool->selfInit();
        kb::RefPtr<SkeletonPool> held(pool);
        // The new pool starts with a count of 1 and held raises it to 2, so this brings it back to
        // 1. Released before held took it, the pool would be destroyed.
        pool->release();  // the static holds the one reference
        return held;
    }();
    return instance.get();
}

void SkeletonPool::selfInit() {
    currentWorld = 0;
    currentLevel = 0;
    initPlatformTypesForEachWorld();
    initCommonTypes();
}

void SkeletonPool::initCommonTypes() {
    commonTypes = {TYPE_CRAZY_DOG,  TYPE_DRAGON_SPIKE, TYPE_DUMMY_PANDA, TYPE_FLY_POISON, TYPE_SPIKE,
                   TYPE_FLAME_ROOT, TYPE_FLAME,        TYPE_PIZZA,       TYPE_MUTAGEN};
}

std::string SkeletonPool::getSkeletonName(GAME_OBJECT_TYPE_2 kind) {
    switch (kind) {
        case TYPE_WEAK_ROCK: return "da_mem";
        case TYPE_GROUND: return "dat_mem";
        case TYPE_MUTAGEN: return "mutagen";
        case TYPE_PIZZA: return "pizza";
        case TYPE_FLY_POISON: return "flies_poison";
        case TYPE_DUMMY_PANDA: return "dummy_panda";
        case TYPE_DRAGON_SPIKE: return "dragon_spike";
        case TYPE_CRAZY_DOG: return "crazy_dog";
        case TYPE_SPIKE: return "chong";
        case TYPE_FLAME_ROOT: return "start_flame";
        case TYPE_FLAME: return "flame";
        // The empty name marks a kind without a skeleton, and loadCommonDataWithGameObjectType
        // stops on it before building a path.
        default: return "";
    }
}

kb::SkeletonData* SkeletonPool::readSkeleton(const std::string& json, const std::string& atlasFile) {
    // Counted before the read, so a failed read adds to the total too.
    ++parseCount;
    kb::Atlas* atlas = kb::Atlas::createWithFile(atlasFile);
    kb::SkeletonJson reader(atlas);
    // The scale is applied while the file is parsed, so it has to be set before the read.
    reader.setScale(kSkeletonScale);
    return reader.readSkeletonDataFile(json);
}

void SkeletonPool::loadCommonData() {
    // One entry is enough to count as loaded, so a kind filed on its own beforehand makes this
    // skip the others.
    if (!commonData.empty()) return;
    for (GAME_OBJECT_TYPE_2 kind : commonTypes) loadCommonDataWithGameObjectType(kind);
}

void SkeletonPool::loadCommonDataWithGameObjectType(GAME_OBJECT_TYPE_2 kind) {
    std::string name = getSkeletonName(kind);
    if (name.empty()) return;
    // TYPE_SPIKE has the name chong, which gives spine/chong/chong.json and
    // spine/chong/chong.atlas.
    std::string base = "spine/" + name + "/" + name;
    kb::SkeletonData* data = readSkeleton(base + ".json", base + ".atlas");
    // A skeleton that cannot be read files nothing: the kind then loads its files itself and the
    // runtime reports the fault there.
    if (data && !commonData.count(kind)) commonData[kind] = data;
}

// The pointer is borrowed from the map: a caller that needs common data after purgePool must hold
// its own reference.
kb::SkeletonData* SkeletonPool::getSkeletonDataWithGameObjectType(GAME_OBJECT_TYPE_2 kind) const {
    if (auto it = commonData.find(kind); it != commonData.end()) return it->second.get();
    if (auto it = worldData.find(kind); it != worldData.end()) return it->second.get();
    return nullptr;
}

void SkeletonPool::loadDataWithWorldID(int world) {
    currentWorld = world;
    for (GAME_OBJECT_TYPE_2 kind : worldTypes) loadWorldDataWithGameObjectType(kind, world);
}

void SkeletonPool::loadWorldDataWithGameObjectType(GAME_OBJECT_TYPE_2 kind, int world) {
    if (kind != TYPE_WEAK_ROCK && kind != TYPE_GROUND) return;
    std::string name = getSkeletonName(kind);
    for (int variant = 1; variant <= 4; ++variant) {
        std::string base = kb::formatString("spine/%s/%s_%d%d", name.c_str(), name.c_str(), world, variant);
        kb::SkeletonData* data = readSkeleton(base + ".json", base + ".atlas");
        if (data && !worldData.count(kind)) worldData[kind] = data;
    }
}

void SkeletonPool::loadDataWithLevelID(int level) {
    currentLevel = level;
    int world = level <= 0 ? 1 : worldOfLevel(level);
    if (world != currentWorld) loadDataWithWorldID(world);
}

// World data and currentWorld stay. The empty map is what lets the next loadCommonData parse
// again.
void SkeletonPool::purgePool() { commonData.clear(); }

}  // namespace kobrisk

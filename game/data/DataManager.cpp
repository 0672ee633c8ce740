#include "data/DataManager.h"

#include <algorithm>
#include <climits>

#include "data/StartingProgress.h"

namespace kobrisk {

namespace {
DataManager* instance = nullptr;
}

DataManager* DataManager::getInstance() {
    if (!instance) {
        instance = new DataManager();
        instance->autorelease();
        instance->retain();
        instance->selfInit();
    }
    return instance;
}

void DataManager::destroyInstance() {
    if (!instance) return;
    // The autoreleased reference may still sit in the pool; only ours is dropped here.
    DataManager* old = instance;
    instance = nullptr;
    old->release();
}

bool DataManager::selfInit() { return true; }

void DataManager::initData() {
    // Whatever a killed first launch or a second copy of the game left out is added first, in
    // one transaction, so the lists below always read a whole set of rows.
    storeMissingStartingProgress();
    // Worlds first: seeding the levels asks how many worlds there are.
    worldInfoList = WorldInfo::initWorldInfoList();
    levelInfoList = LevelInfo::initLevelInfoList();
}

LevelInfo* DataManager::getLevelInfoByID(int levelId) const {
    for (const auto& level : levelInfoList)
        if (level->getLevelId() == levelId) return level.get();
    return nullptr;
}

WorldInfo* DataManager::getWorldInfoByID(int worldId) const {
    for (const auto& world : worldInfoList)
        if (world->getWorldId() == worldId) return world.get();
    return nullptr;
}

int DataManager::getTotalStar() const {
    // Summed wide: a hand-edited file may hold any numbers.
    long long total = 0;
    for (const auto& level : levelInfoList) total += level->getStar();
    return int(std::clamp<long long>(total, INT_MIN, INT_MAX));
}

LevelInfoList DataManager::getLevelInfoListByWorldID(int worldId) const {
    LevelInfoList levels;
    for (const auto& level : levelInfoList)
        if (level->getWorldId() == worldId) levels.push_back(level);
    return levels;
}

}  // namespace kobrisk

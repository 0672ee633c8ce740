#pragma once
// The player's progress in memory: every world and every level, loaded (or seeded) from the
// database once at launch. The records are the ones the end of a level changes and stores
// (storeFinishedLevel, in one transaction), so the lists stay current without reloading.

#include "core/Ref.h"
#include "data/LevelInfo.h"
#include "data/WorldInfo.h"

namespace kobrisk {

class DataManager : public kb::Ref {
public:
    /// Created on first call and kept for the process; creation loads nothing.
    static DataManager* getInstance();
    /// Drops the singleton so the next getInstance starts empty (tests, simulator).
    static void destroyInstance();

    virtual bool selfInit();
    /// Adds the starting rows the file lacks (one transaction), then loads the worlds and the
    /// levels, each id once; calling it again rebuilds both lists.
    virtual void initData();

    // lookups (linear, first match in list order wins; null when nothing matches)
    int getWorldNum() const { return int(worldInfoList.size()); }
    LevelInfo* getLevelInfoByID(int levelId) const;
    WorldInfo* getWorldInfoByID(int worldId) const;
    /// Sum of the best stars over every level.
    int getTotalStar() const;
    /// The levels whose world id matches, in list order.
    LevelInfoList getLevelInfoListByWorldID(int worldId) const;

    const WorldInfoList& getWorldInfoList() const { return worldInfoList; }
    const LevelInfoList& getLevelInfoList() const { return levelInfoList; }

private:
    DataManager() = default;

    WorldInfoList worldInfoList;
    LevelInfoList levelInfoList;
};

}  // namespace kobrisk

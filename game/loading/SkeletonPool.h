#pragma once
// Parses the skeletons of the common object kinds once (while the loading scene runs) and hands
// the shared data to every object of that kind; each object makes its own animation node from
// it. Kinds the pool does not hold load their skeleton and atlas files themselves.
//
// Asset naming: "spine/N/N.json" and "spine/N/N.atlas" for a kind's skeleton name N;
// per-world variants "spine/N/N_<world><variant>.json". Every skeleton is read at scale 0.25.

#include <map>
#include <string>
#include <vector>

#include "core/Ref.h"
#include "model/GameTypes.h"

namespace kb {
class SkeletonData;
}

namespace kobrisk {

class SkeletonPool : public kb::Ref {
public:
    static SkeletonPool* getInstance();
    static constexpr float kSkeletonScale = 0.25f;

    void selfInit();
    void initPlatformTypesForEachWorld() {}
    void initCommonTypes();
    /// Parses the nine common skeletons unless they are already loaded.
    void loadCommonData();
    void loadCommonDataWithGameObjectType(GAME_OBJECT_TYPE_2 kind);
    /// The shared data of a kind (common first, then per world), or null.
    kb::SkeletonData* getSkeletonDataWithGameObjectType(GAME_OBJECT_TYPE_2 kind) const;
    void loadDataWithWorldID(int world);
    void loadWorldDataWithGameObjectType(GAME_OBJECT_TYPE_2 kind, int world);
    void loadDataWithLevelID(int level);
    /// Drops the common data; animation nodes made from it keep it alive as long as they live.
    void purgePool();
    void loadDataWithId(int) {}
    kb::SkeletonData* getSkeletonDataWithID(int) const { return nullptr; }

    /// The skeleton name N of a kind, or "" for kinds without one.
    static std::string getSkeletonName(GAME_OBJECT_TYPE_2 kind);
    const std::vector<GAME_OBJECT_TYPE_2>& getCommonTypes() const { return commonTypes; }
    const std::vector<GAME_OBJECT_TYPE_2>& getWorldTypes() const { return worldTypes; }
    int getCurrentWorld() const { return currentWorld; }
    int getCurrentLevel() const { return currentLevel; }
    /// How many skeleton files the pool has parsed in all (tests use it).
    int getParseCount() const { return parseCount; }

private:
    kb::SkeletonData* readSkeleton(const std::string& json, const std::string& atlas);

    std::map<GAME_OBJECT_TYPE_2, kb::RefPtr<kb::SkeletonData>> commonData;
    std::map<GAME_OBJECT_TYPE_2, kb::RefPtr<kb::SkeletonData>> worldData;
    std::vector<GAME_OBJECT_TYPE_2> worldTypes;
    std::vector<GAME_OBJECT_TYPE_2> commonTypes;
    int currentWorld = 0;
    int currentLevel = 0;
    int parseCount = 0;
};

}  // namespace kobrisk

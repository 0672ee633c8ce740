#include "objects/ObjectBuild.h"

#include "core/Log.h"
#include "loading/SkeletonPool.h"
#include "skeleton/SkeletonAnimation.h"

namespace kobrisk {

// Prefers the pool's shared data and reads files only when the pool has none. A kind named "x"
// would load "spine/x/x.json" and "spine/x/x.atlas"; an empty name is logged and builds a skeleton
// without data, so no file path is made from it.
kb::SkeletonAnimation* makeKindSkeleton(GAME_OBJECT_TYPE_2 kind) {
    if (kb::SkeletonData* data = SkeletonPool::getInstance()->getSkeletonDataWithGameObjectType(kind))
        return kb::SkeletonAnimation::createWithData(data);
    std::string name = SkeletonPool::getSkeletonName(kind);
    if (name.empty()) {
        KB_LOGW("objects", "kind %d has no skeleton", static_cast<int>(kind));
        return kb::SkeletonAnimation::createWithData(nullptr);
    }
    std::string base = "spine/" + name + "/" + name;
    return kb::SkeletonAnimation::createWithJsonFile(base + ".json", base + ".atlas", SkeletonPool::kSkeletonScale);
}

}  // namespace kobrisk

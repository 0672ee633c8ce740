/*
 * Fills the sprite frame cache and the skeleton pool before a level is built. The level's record
 * gives the world, which selects the sheets.
 */
#include "app/GameResources.h"

#include "core/Log.h"
#include "data/DataManager.h"
#include "data/LevelInfo.h"
#include "loading/SkeletonPool.h"
#include "render/SpriteFrameCache.h"
#include "render/TextureCache.h"

namespace kobrisk {

void GameResources::clearResourcesOfGameScene() {
    // Frames are dropped before textures, because a texture still held by a cached frame would
    // count as used.
    kb::SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    kb::TextureCache::getInstance()->removeUnusedTextures();
    SkeletonPool::getInstance()->purgePool();
}

void GameResources::loadSheetsOfWorld(int world) {
    kb::SpriteFrameCache* cache = kb::SpriteFrameCache::getInstance();
    // World 2, for example, loads parallax/parallax2_1.plist, parallax/parallax2_2.plist, the
    // shared sheets and then World2.plist.
    cache->addSpriteFramesWithFile(kb::formatString("parallax/parallax%d_%d.plist", world, 1));
    cache->addSpriteFramesWithFile(kb::formatString("parallax/parallax%d_%d.plist", world, 2));
    cache->addSpriteFramesWithFile("sprites.plist");
    cache->addSpriteFramesWithFile("dialog_reuse.plist");
    cache->addSpriteFramesWithFile("rating.plist");
    cache->addSpriteFramesWithFile(kb::formatString("World%d.plist", world));
}

void GameResources::loadLevelResources(int levelId, bool clearCaches) {
    // Clearing must precede loading: fresh sheets have no users yet and would be dropped again.
    if (clearCaches) clearResourcesOfGameScene();
    LevelInfo* record = DataManager::getInstance()->getLevelInfoByID(levelId);
    if (!record) KB_LOGW("GameResources", "no record of level %d; loading world 1", levelId);
    loadSheetsOfWorld(record ? record->getWorldId() : 1);
    SkeletonPool* pool = SkeletonPool::getInstance();
    pool->loadDataWithLevelID(record ? record->getLevelId() : levelId);
    pool->loadCommonData();
}

}  // namespace kobrisk

#pragma once
// What must be cached before a level is built: the sprite sheets of the level's world, the shared
// sheets and the pooled skeleton data, as the loading scene loads them.

namespace kobrisk {

class GameResources {
public:
    /// Loads the resources of a level (a level id without a record: world 1). With
    /// `clearCaches`, frames, textures and pooled skeletons no node uses are dropped first.
    static void loadLevelResources(int levelId, bool clearCaches);
    /// Drops the frames and textures that no node uses, then the pooled skeletons.
    static void clearResourcesOfGameScene();
    /// The sheets of a world's levels, in loading order.
    static void loadSheetsOfWorld(int world);
};

}  // namespace kobrisk

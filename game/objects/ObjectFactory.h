#pragma once
// The kind factory and the family readers: records become objects by family (terrain 1–9,
// bonuses 10–11, enemies 12–16 and 18); other kinds build nothing.

#include <map>
#include <utility>
#include <vector>

#include "core/Ref.h"
#include "model/GameObject.h"
#include "tilemap/PropertyValue.h"

namespace kb {
class SkeletonData;
class SpriteFrame;
}  // namespace kb

namespace kobrisk {

/// Builds the object of a record, or null (empty kinds, failed sprite initialisation).
/// `imageFrame`: the frame the record's imageIndex names, when the caller has it at hand (the
/// map keeps the frame of each of the level's tiles); null: the kinds drawn from it look it up.
GameObject* createGameObject(TILE_MAP_DATA& data, kb::SpriteFrame* imageFrame = nullptr);
/// What a level's objects will take once they stream in, set aside at its load so that building
/// them in play takes nothing from the heap. Counts are added up, kind by kind, and reserve() sets
/// the memory aside for all of them at once: objects of one block size share their pool, and
/// every skeleton node shares the skeletons' storage, so each gets room for the sum.
class ObjectMemory {
public:
    /// `count` objects of a kind read from a level (scenery, bonus or enemy), with the skeleton
    /// nodes the kind makes (and a flame nozzle its flames). Other kinds: nothing.
    void add(GAME_OBJECT_TYPE_2 kind, size_t count);
    /// `count` skeleton nodes over `data` made in play (null: nothing).
    void addSkeletons(kb::SkeletonData* data, size_t count);
    /// `count` more pooled objects (nodes, bodies, shapes …) of `size` bytes.
    void addBlocks(size_t size, size_t count);
    void reserve();

private:
    std::map<size_t, size_t> blocksBySize;  // by the pool's block size
    std::vector<std::pair<kb::RefPtr<kb::SkeletonData>, size_t>> skeletons;
};
/// The family readers of the level's tile layers.
void parseTerrainTile(const kb::PropertyMap& properties, TILE_MAP_DATA& data);
void parseBonusTile(const kb::PropertyMap& properties, TILE_MAP_DATA& data);
void parseEnemyTile(const kb::PropertyMap& properties, TILE_MAP_DATA& data);
/// The enemy reader for counting a level's objects: training pandas are not added to the score keeper.
void parseEnemyTileForBalance(const kb::PropertyMap& properties, TILE_MAP_DATA& data);

}  // namespace kobrisk

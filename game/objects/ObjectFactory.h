#pragma once
// The kind factory and the family readers: records become objects by family (terrain 1–9,
// bonuses 10–11, enemies 12–16 and 18); other kinds build nothing.

#include "model/GameObject.h"
#include "tilemap/PropertyValue.h"

namespace kobrisk {

/// Builds the object of a record, or null (empty kinds, failed sprite initialisation).
GameObject* createGameObject(TILE_MAP_DATA& data);
/// Makes sure memory for `count` objects of a kind read from a level (scenery, bonus or enemy)
/// waits in the object pool, so that building them in play takes none from the heap. Kinds of
/// one size share their pool: the largest count asked for stands. The kinds with a skeleton
/// reserve their skeleton nodes (and a flame nozzle its flames) the same way. Other kinds: nothing.
void reserveObjectMemory(GAME_OBJECT_TYPE_2 kind, size_t count);
/// The family readers of the level's tile layers.
void parseTerrainTile(const kb::PropertyMap& properties, TILE_MAP_DATA& data);
void parseBonusTile(const kb::PropertyMap& properties, TILE_MAP_DATA& data);
void parseEnemyTile(const kb::PropertyMap& properties, TILE_MAP_DATA& data);
/// The enemy reader for counting a level's objects: training pandas are not added to the score keeper.
void parseEnemyTileForBalance(const kb::PropertyMap& properties, TILE_MAP_DATA& data);

}  // namespace kobrisk

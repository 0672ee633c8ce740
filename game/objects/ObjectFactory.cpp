#include "objects/ObjectFactory.h"
#include "objects/BaseTerrain.h"
namespace kobrisk {
GameObject* createGameObject(TILE_MAP_DATA& data) {
    if (data.type >= TYPE_END_POINT && data.type <= TYPE_INVISIBLE) return BaseTerrain::create(data);
    return nullptr;
}
void parseTerrainTile(const kb::PropertyMap& properties, TILE_MAP_DATA& data) { BaseTerrain::parse(properties, data); }
void parseBonusTile(const kb::PropertyMap&, TILE_MAP_DATA&) {}
void parseEnemyTile(const kb::PropertyMap&, TILE_MAP_DATA&) {}
}  // namespace kobrisk

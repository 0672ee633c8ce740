#pragma once
// The pick-ups of the "Bonus" layer: a transparent cell-sized sprite that carries the kind's
// skeleton and a static body. It idles until the hero eats it (beAttacked), then plays its
// pick-up animation and leaves the map for good. Bonuses are in none of the map's lists; their
// only frame update is their own, while they wait for the physics world.

#include "model/GameObject.h"
#include "tilemap/PropertyValue.h"

namespace kobrisk {

class BaseBonus : public GameObject {
public:
    /// Kind 10 builds a Mutagen, 11 a Pizza; anything else gives null.
    static BaseBonus* create(TILE_MAP_DATA& data);
    /// Reads a "Bonus" tile: "ObjectType" only. Unknown kinds leave the record unchanged.
    static void parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data);

    /// Bonuses make their own body (kinds override).
    void createBody() override {}
    /// Polls for the physics world while the bonus still has no body; stops once it has made it.
    void update(float dt) override;
    virtual void selfInit() {}

    static constexpr float kGlobalZ = -44;

protected:
    /// Cell centre, kind, idle skeleton, and the body now or once the physics world is ready.
    void initBonus(const TILE_MAP_DATA& data, GAME_OBJECT_TYPE_2 kind);
    /// A static box of the bonus's size that only reports the hero and the border.
    void makeBonusBody(uint32_t category);
    /// Stops reporting contacts, plays "bonus", and leaves the map when it has played.
    void pickUp();
};

}  // namespace kobrisk

/*
 * Ties the pizza kind to the shared bonus code and adds a guard of its own: isDestroyed is cleared
 * at set-up and set after the first pick-up.
 */
#include "objects/Pizza.h"

#include "model/PhysicsCategories.h"
#include "objects/ObjectBuild.h"

namespace kobrisk {

Pizza* Pizza::create(TILE_MAP_DATA& data) { return buildFromFrame<Pizza>("TRANSPARENT.png", data); }

void Pizza::parse(const kb::PropertyMap&, TILE_MAP_DATA& data) { data.type = TYPE_PIZZA; }

void Pizza::selfInit(TILE_MAP_DATA& data) {
    initBonus(data, TYPE_PIZZA);
    isDestroyed = false;
}

void Pizza::createBody() { makeBonusBody(CATEGORY_PIZZA); }

void Pizza::beAttacked() {
    if (isDestroyed) return;
    pickUp();
    isDestroyed = true;
}

}  // namespace kobrisk

/*
 * Ties the mutagen kind to the shared bonus code: the base sets it up, builds its body and handles
 * the pick-up, and only the kind and category differ.
 */
#include "objects/Mutagen.h"

#include "model/PhysicsCategories.h"
#include "objects/ObjectBuild.h"

namespace kobrisk {

Mutagen* Mutagen::create(TILE_MAP_DATA& data) { return buildFromFrame<Mutagen>("TRANSPARENT.png", data); }

void Mutagen::parse(const kb::PropertyMap&, TILE_MAP_DATA& data) { data.type = TYPE_MUTAGEN; }

void Mutagen::selfInit(TILE_MAP_DATA& data) { initBonus(data, TYPE_MUTAGEN); }

void Mutagen::createBody() { makeBonusBody(CATEGORY_MUTAGEN); }

void Mutagen::beAttacked() { pickUp(); }

}  // namespace kobrisk

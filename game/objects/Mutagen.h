#pragma once
// The mutagen canister: eaten, it gives the hero health (the hero's side is in Player::eatBonus).

#include "objects/BaseBonus.h"

namespace kobrisk {

class Mutagen : public BaseBonus {
public:
    /// From the frame "TRANSPARENT.png"; null when the frame is missing.
    static Mutagen* create(TILE_MAP_DATA& data);
    /// Only the kind; no other property is read.
    static void parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data);
    using BaseBonus::selfInit;  // the base's overloads stay callable beside this one
    void selfInit(TILE_MAP_DATA& data);

    /// Static box, category mutagen, reports the hero and the border; nothing if it has one.
    void createBody() override;
    /// Eaten: after the first time its contacts are off, so no second contact reaches it.
    void beAttacked() override;
};

}  // namespace kobrisk

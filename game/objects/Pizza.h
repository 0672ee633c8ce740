#pragma once
// The pizza: eaten, it scores (the hero's side is in Player::eatBonus).

#include "objects/BaseBonus.h"

namespace kobrisk {

class Pizza : public BaseBonus {
public:
    /// From the frame "TRANSPARENT.png"; null when the frame is missing.
    static Pizza* create(TILE_MAP_DATA& data);
    /// Only the kind; no other property is read.
    static void parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data);
    using BaseBonus::selfInit;  // the base's overloads stay callable beside this one
    void selfInit(TILE_MAP_DATA& data);

    /// Static box, category pizza, reports the hero and the border; nothing if it has one.
    void createBody() override;
    /// Eaten; a second call (two contacts in one step) is ignored.
    void beAttacked() override;
};

}  // namespace kobrisk

#pragma once
// The training dummy: stands still until it is stomped or hit; the level counts how many of the
// level's dummies the hero destroys.

#include "objects/BaseEnemy.h"

namespace kobrisk {

class DummyPanda : public BaseEnemy {
public:
    /// From the frame "sprite_dummypanda.png"; null when the frame is missing.
    static DummyPanda* create(TILE_MAP_DATA& data);
    /// Only the kind; also adds one to the level's panda total.
    static void parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data);
    /// Only the kind (counting a level's objects must not change the score keeper).
    static void parseForBalance(const kb::PropertyMap& properties, TILE_MAP_DATA& data);
    void selfInit(TILE_MAP_DATA& data);
    using BaseEnemy::selfInit;

    /// Static box of the panda's size, reports hero, kunai and border; nothing if it has one.
    void createBody() override;
    /// Once per frame: the body when allowed.
    void update(float dt) override;
    /// A kunai hit: scores the kill and dies.
    void beAttacked() override;
    /// Counts the destroyed panda, plays "bum" and leaves; a second call does nothing.
    void runAnimateDeath() override;
};

}  // namespace kobrisk

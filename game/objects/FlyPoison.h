#pragma once
// The poison fly: zig-zags around its spawn point — ±64 points up and down, ±320 points to the
// sides — and poisons the hero it touches, slowing him to its rate (Player::setPoison).

#include "objects/BaseEnemy.h"

namespace kobrisk {

class FlyPoison : public BaseEnemy {
public:
    /// From the frame "sprite_fly.png"; null when the frame is missing.
    static FlyPoison* create(TILE_MAP_DATA& data);
    /// "MoveDirection" and "Interval" (the poison rate).
    static void parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data);
    void selfInit(TILE_MAP_DATA& data);
    using BaseEnemy::selfInit;

    /// Dynamic box of the fly's size, gravity off, reports hero, kunai and border; nothing if it has one.
    void createBody() override;
    /// Once per frame: the body when allowed, then the turns.
    void update(float dt) override;
    /// Turns back horizontally at the current x; always true.
    bool revertDirection() override;
    /// A kunai hit: scores the kill and dies.
    void beAttacked() override;
    void runAnimateDeath() override;
    float getRatePoison() const override { return ratePoison; }
    void serializedInstanceData(TILE_MAP_DATA& data) override;

    /// Turns back vertically at the current y.
    virtual void revertJum();

    const kb::Vec2& getTurnPoint() const { return turnPoint; }

    static constexpr float kSpeedX = 100;  // points per second
    static constexpr float kSpeedY = 64;
    static constexpr int kReachX = 320;  // points from the last turning point
    static constexpr int kReachY = 64;

private:
    void applyVelocity();

    kb::Vec2 turnPoint;
    float ratePoison = 0;
};

}  // namespace kobrisk

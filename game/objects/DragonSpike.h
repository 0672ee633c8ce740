#pragma once
// The dragon: flies straight up or down at 100 points per second, turns back at invisible rocks,
// and every "Interval" seconds of flight transforms into its spiked attack form. Touching it
// during the attack hurts the hero; outside it the hero can stomp it.

#include "objects/BaseEnemy.h"

namespace kobrisk {

class DragonSpike : public BaseEnemy {
public:
    /// From the frame "sprite_dragonspike.png"; null when the frame is missing.
    static DragonSpike* create(TILE_MAP_DATA& data);
    /// "MoveDirection" and "Interval" (seconds between attacks).
    static void parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data);
    void selfInit(TILE_MAP_DATA& data);
    using BaseEnemy::selfInit;

    /// A new dynamic box on every call: the dragon's size, 5 points up, gravity off; reports
    /// hero, kunai, invisible rocks and the border.
    void createBody() override;
    /// Once per frame, outside attacks and death: the body when allowed, then the attack clock.
    void update(float dt) override;
    /// Reverses the vertical flight (an invisible rock); always true.
    bool revertDirection() override;
    /// A kunai hit: scores the kill, stops the dragon at once and dies. Ignored once destroyed.
    void beAttacked() override;
    /// "death", then leaves the map; the body and the clock are left as they are (a stomp).
    void runAnimateDeath() override;
    void serializedInstanceData(TILE_MAP_DATA& data) override;

    /// Back to the flying form after an attack.
    virtual void fly();
    /// "transform_1" then "attack"; flying resumes when "attack" ends.
    virtual void attack();

    /// Seconds of flight since the last attack ended.
    float getAttackClock() const { return attackClock; }
    float getAttackInterval() const { return attackInterval; }

    static constexpr float kSpeed = 100;  // points per second
    static constexpr float kBodyOffsetY = 5;

private:
    void applyVelocity();

    float attackClock = 0;
    float attackInterval = 0;
    bool isDying = false;
};

}  // namespace kobrisk

#pragma once
// The flame a flame root shoots: flies at 170 points per second away from its root (a root facing
// "Up" shoots downward, one facing "Down" upward), hurts the hero it touches and bursts on the
// first thing it hits.

#include "objects/BaseBullet.h"

namespace kobrisk {

class Flame : public BaseBullet {
public:
    /// From the frame "sprite_flame.png" (drawn transparent; the skeleton is what is seen), with
    /// its body already made; null when the frame is missing.
    static Flame* create(MOVE_DIRECTION direction);
    void selfInit(MOVE_DIRECTION direction);
    using BaseBullet::selfInit;

    /// A box oriented and offset by the direction, moving at its velocity; category flame.
    void createBody() override;
    /// A hit: the body leaves the world and the flame bursts. Later hits are ignored.
    void beAttacked() override;
    /// "burst", then the flame leaves the map.
    void runAnimateDeath() override;

    virtual bool getStartAnimate() const { return startAnimate; }
    virtual void setStartAnimate(bool v) { startAnimate = v; }

    static constexpr float kSpeed = 170;  // points per second
    static constexpr float kGlobalZ = -45;

private:
    bool startAnimate = false;
};

}  // namespace kobrisk

#pragma once
// The hero's kunai: flies right at 500 points per second, never falls, never bounces; the contact
// handling spends it on the first thing it reports.

#include "objects/BaseBullet.h"

namespace kobrisk {

class WeaponKunai : public BaseBullet {
public:
    /// From the frame "kunai.png" (drawn pointing right); null when the frame is missing.
    /// The owner is not used.
    static WeaponKunai* create(GameObject* owner);
    void selfInit() override;

    /// The base box, gravity off, moving at its velocity; category kunai, collides with nothing.
    void createBody() override;

    virtual bool getStartAnimate() const { return startAnimate; }
    virtual void setStartAnimate(bool v) { startAnimate = v; }

    static constexpr float kSpeed = 500;  // points per second, to the right

private:
    bool startAnimate = false;
};

}  // namespace kobrisk

#pragma once
// The floor, wall or ceiling spike: alternates every "Timer" whole seconds between lowered
// (harmless, reports only the border) and raised (hurts the hero and spends kunai). It never dies.

#include "objects/BaseEnemy.h"

namespace kobrisk {

class Spike : public BaseEnemy {
public:
    /// From the frame "TRANSPARENT.png"; null when the frame is missing.
    static Spike* create(TILE_MAP_DATA& data);
    /// "MoveDirection" and "Timer" (the period, stored in the record's interval).
    static void parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data);
    void selfInit(TILE_MAP_DATA& data);
    using BaseEnemy::selfInit;

    /// Static box of the spike's size, category spike, reporting nothing; nothing if it has one.
    void createBody() override;
    /// Once per frame: the body when allowed; every period it rises or sinks with a new body.
    void update(float dt) override;
    void serializedInstanceData(TILE_MAP_DATA& data) override;

    /// Whole seconds between changes ("Timer" truncated; 0 changes on every frame).
    int getPeriod() const { return period; }
    float getCountdown() const { return countdown; }
    const std::string& getStandingAnimation() const { return standingAnimation; }
    const std::string& getRisingAnimation() const { return risingAnimation; }

private:
    /// Replaces the body by a fresh one that reports `contactTest`.
    void remakeBody(uint32_t contactTest);

    float countdown = 0;
    int period = 0;
    std::string standingAnimation;  // of this spike's orientation
    std::string risingAnimation;
};

}  // namespace kobrisk

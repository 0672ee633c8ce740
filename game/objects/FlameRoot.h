#pragma once
// The flame root: a fixed nozzle that shoots a flame in its direction — first after "Interval"
// seconds, then every 2 seconds (fire, one second, an idle second, fire...). It never dies.

#include "objects/BaseEnemy.h"

namespace kobrisk {

class FlameRoot : public BaseEnemy {
public:
    /// From the frame "TRANSPARENT.png"; null when the frame is missing.
    static FlameRoot* create(TILE_MAP_DATA& data);
    /// "MoveDirection" and "Interval" (the first delay).
    static void parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data);
    void selfInit(TILE_MAP_DATA& data);
    using BaseEnemy::selfInit;

    /// Static box of the root's size, category flame, reporting only the border; nothing if it has one.
    void createBody() override;
    /// Silences the body completely: collision and contact-test masks 0.
    void clearBody() override;
    /// Once per frame: the body when allowed, then the firing cycle.
    void update(float dt) override;
    void serializedInstanceData(TILE_MAP_DATA& data) override;

    /// Shoots one flame, handed to the map (the root's parent).
    virtual void attack();

    float getCountdown() const { return countdown; }
    float getInterval() const { return interval; }

    static constexpr float kCycleStep = 1.0f;  // seconds between the phases after the first shot
    static constexpr float kFireDelay = 0.1f;  // from "start" to the flame
    static constexpr float kFlameDrop = 10;    // flames leave 10 points below the root

private:
    float countdown = 0;
    float interval = 0;
};

}  // namespace kobrisk

#pragma once
// The crazy dog: sleeps until the hero touches it, then wakes, turns round, charges along the
// ground at "Interval" × 200 points per second and explodes — when its fuse ("Timer" seconds of
// running) burns out or when it meets the hero — hurting a hero close by. A stomp or a kunai
// kills it cleanly instead. A dog without "Amount" never gets a body and never wakes.

#include "objects/BaseEnemy.h"

namespace kobrisk {

class CrazyDog : public BaseEnemy {
public:
    /// From the frame "sprite_crazydog.png"; null when the frame is missing.
    static CrazyDog* create(TILE_MAP_DATA& data);
    /// "Amount" (enabled when not 0), "Interval" (run factor), "Timer" (fuse seconds).
    static void parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data);
    void selfInit(TILE_MAP_DATA& data);
    using BaseEnemy::selfInit;

    /// Dynamic box, material (1, 0, 0), gravity off until it runs, no rotation; reports hero,
    /// kunai and border and stands on platforms, ground and weak rock. Nothing if it has one.
    void createBody() override;
    /// Once per frame: the body when allowed (enabled dogs only), then the fuse while it runs.
    void update(float dt) override;
    /// The hero touched the sleeping dog: it wakes; `callback` will receive its burn.
    void collideAtLeft(kb::Node* target, NodeCallback callback) override;
    /// Explodes: the map forgets it, it stops, plays "bum" and hands a burn to the target.
    void runAnimBreak() override;
    /// A stomp or a kunai: scores the kill and dies — only while it runs.
    void beAttacked() override;
    void runAnimateDeath() override;
    void serializedInstanceData(TILE_MAP_DATA& data) override;

    bool getIsEnabled() const { return isEnabled; }
    float getRunFactor() const { return runFactor; }
    /// Seconds of running left before it explodes.
    float getFuseTime() const { return fuseTime; }

    static constexpr float kRunSpeedPerFactor = 200;  // points per second
    /// The woken dog draws in front of the hero (−43): it wakes right under him, and the player
    /// has to see it get up and turn to chase him.
    static constexpr float kAwakeZ = -42.5f;
    /// Seconds of fuse left when the dog starts to blink red, and the length of one blink phase.
    static constexpr float kFuseWarning = 1.0f;
    static constexpr float kBlinkPhase = 0.1f;
    /// True while the blink shows the lit (red) phase.
    bool isFuseLit() const { return fuseLit; }

private:
    void onAnimationComplete(kb::TrackEntry* entry);
    void showFuseLit(bool lit);

    kb::Node* produceTarget = nullptr;  // the map; not owning (the dog is its child)
    NodeCallback produceCallback;
    bool isEnabled = false;
    float runFactor = 0;
    float fuseTime = 0;
    bool fuseLit = false;
};

}  // namespace kobrisk

#pragma once
// The hero. His own sprite only supplies the collision box ("player.png", drawn transparent);
// what the player sees is the "jack/tavrino" skeleton attached to it. All motion goes through the
// dynamic body: the code reads its velocity and changes it with impulses and velocity writes.
//
// Units: points and seconds, y up. Gravity is (0, −2656.25) and the world steps 3 × 1/180 s per
// frame, so with mass 1 an impulse (a, b) changes the velocity by (a, b). The rise limits follow:
// 136 = 850² ÷ (2 × 2656.25) is the apex of a plain jump, 64 ≈ 583.1² ÷ (2 × 2656.25) that of
// the double jump.

#include "model/GameObject.h"

namespace kobrisk {

class MapAccess;

class Player : public GameObject {
public:
    /// Built from the cached frame "player.png"; null when the frame is missing.
    static Player* create();
    bool selfInit();

    // tuning: the feel of the game
    static constexpr float kRunAcceleration = 47;  // points/s gained per frame
    static constexpr float kRestartSpeed = 100;    // after a stall
    static constexpr float kBaseRunSpeed = 250;
    static constexpr float kJumpSpeed = 850;
    static constexpr float kDoubleJumpSpeed = 583.1f;
    static constexpr float kJumpRise = 136;
    static constexpr float kDoubleJumpRise = 64;
    static constexpr float kWallClingStep = 2.0f / 3.0f;  // per frame
    static constexpr float kWallClingLimit = 32;          // so at most 48 frames
    static constexpr float kWallClingTimeLimit = 2.0f;
    static constexpr float kWallSlideSpeed = 40;
    static constexpr float kStompSpeed = 1000;
    static constexpr float kStandingMass = 50000;
    static constexpr float kImmortalTime = 3.0f;
    static constexpr float kPoisonTime = 5.0f;

    // GameObject
    void createBody() override;
    /// Silences the body and removes the hero (no clean callback).
    void removeInstance() override;
    void update(float dt) override;

    // virtual operations of the hero
    virtual void forceFallDown();
    virtual bool getIsImmotal() const { return isImmotal; }
    virtual void setIsImmotal(bool v) { isImmotal = v; }
    virtual bool getIsPoison() const { return isPoison; }
    virtual void setIsPoison(bool v) { isPoison = v; }
    virtual bool getHasContactBelow() const { return hasContactBelow; }
    virtual void setHasContactBelow(bool v) { hasContactBelow = v; }
    virtual bool getHasContactTop() const { return hasContactTop; }
    virtual void setHasContactTop(bool v) { hasContactTop = v; }
    virtual bool getHasContactLeft() const { return hasContactLeft; }
    virtual void setHasContactLeft(bool v) { hasContactLeft = v; }
    virtual bool getHasContactRight() const { return hasContactRight; }
    virtual void setHasContactRight(bool v) { hasContactRight = v; }
    virtual bool getIsScrollingDown() const { return isScrollingDown; }
    virtual void setIsScrollingDown(bool v) { isScrollingDown = v; }
    virtual bool getIsBreakingWeakPlatform() const { return isBreakingWeakPlatform; }
    virtual void setIsBreakingWeakPlatform(bool v) { isBreakingWeakPlatform = v; }
    virtual float getHeight() const { return height; }
    virtual float getWidth() const { return width; }
    virtual bool isFallDown() const { return fallDown; }
    virtual void setFallDown(bool fall);
    virtual bool isAnchoringToWall() const { return anchoring; }
    virtual void setAnchorToWall(bool anchor);
    virtual void eatBonus(GameObject* bonus);
    virtual void setImmotal();
    virtual void setUnImmotal();
    virtual void setPoison(GameObject* source);
    virtual void setUnPoison();
    virtual void lostBlood();
    /// One running step; returns the body's velocity after it.
    virtual kb::Vec2 run();
    /// One standing step; returns the body's velocity after it.
    virtual kb::Vec2 idle();
    virtual void jump();
    /// The stomp: only in the air after the double jump.
    virtual void scrollDown();
    virtual void jumpWhenkillEnemy() {}
    virtual void shoot(MOVE_DIRECTION&) {}
    virtual void balanceCurrentStatus();
    /// Landing.
    virtual void balanceFallDownStatus();
    virtual void adjustRightContact();
    virtual PLAYER_STATUS getPlayerStatus() const { return status; }
    virtual void setPlayerStatus(PLAYER_STATUS s) { status = s; }

    // animations (always on track 0)
    void playerIdle();
    void playerRun();
    void playerJump();
    void playerJump2();
    void playerFalling();
    void playerClimb();
    void playerScrollDown();
    void flipX();
    void playerDie() {}
    void setSmoke() {}
    void smokeJump() {}
    void smokeRun() {}
    void smokeBreakBrick() {}

    // status effects
    void updatePlayerSkin(const char* name);
    void masterAngry();
    void removeMasterAngry();
    void masterKick();

    // read-outs (tests, simulator trace)
    /// The skin last set, "skin_1", "skin_2" or "skin_3".
    const std::string& getSkinName() const { return skinName; }
    /// The animation last started on track 0.
    const std::string& getAnimationName() const { return animationName; }
    float getWallClingDistance() const { return wallClingDistance; }
    float getWallClingTime() const { return wallClingTime; }
    int getDoubleJumpsLeft() const { return doubleJumpsLeft; }
    float getJumpStartY() const { return jumpStartY; }
    float getMaxRiseHeight() const { return maxRiseHeight; }
    bool getIsRiseEnded() const { return isRiseEnded; }
    float getAngryCountdown() const { return angryCountdown; }
    float getKickCountdown() const { return kickCountdown; }
    bool getIsMasterAngry() const { return isMasterAngry; }
    bool getIsMasterKicked() const { return isMasterKicked; }
    float getImmortalTimeLeft() const { return immortalTimeLeft; }
    float getPoisonTimeLeft() const { return poisonTimeLeft; }

private:
    MapAccess* map() const;
    kb::PhysicsBody* body() const;
    kb::Vec2 bodyVelocity() const;
    void setBodyVelocity(const kb::Vec2& v);
    void impulse(const kb::Vec2& j);
    void setGravity(bool on);
    void setMass(float mass);
    float mass() const;
    void startJump(float rise);
    /// The cling of this flight is spent (48 frames, or a wall jump).
    bool clingUsedUp() const;
    void playAnimation(const char* name, bool loop);
    /// v.x moved toward the top speed by one frame's acceleration.
    void accelerate(const kb::Vec2& v);

    bool isImmotal = false, isPoison = false;
    bool hasContactBelow = false, hasContactTop = false, hasContactLeft = false, hasContactRight = false;
    bool isScrollingDown = false, isBreakingWeakPlatform = false;
    PLAYER_STATUS status = STATUS_IDLE;
    float width = 0, height = 0;
    bool fallDown = false;
    bool anchoring = false;
    float maxRiseHeight = 0;
    float jumpStartY = 0;
    bool isRiseEnded = false;
    float wallClingTime = 0;
    float wallClingDistance = 0;
    int doubleJumpsLeft = 1;
    float poisonTimeLeft = 0, immortalTimeLeft = 0, blinkCounter = 0;
    float baseRunSpeed = kBaseRunSpeed;
    float jumpSpeed = kJumpSpeed;
    float angryDelay = 2.0f, kickDelay = 3.0f;
    float angryCountdown = 0, kickCountdown = 0;
    bool isMasterAngry = false, isMasterKicked = false;
    std::string skinName;
    std::string animationName;
};

}  // namespace kobrisk

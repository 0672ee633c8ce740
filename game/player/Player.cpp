/*
 * Drives the hero as a state machine over three states: idle, running and in the air. run() and
 * idle() each perform one step: they read the body's velocity, correct it and return the result,
 * while jump(), scrollDown() and the landing code switch states between steps. The contact flags
 * come in through setters, and the right one decides whether run() hands over to idle(). The rise,
 * cling and double-jump budgets last for one flight and are refilled on landing or by a new jump.
 * update() is separate and only runs the poison and immortality timers.
 */
#include "player/Player.h"

#include <algorithm>

#include "app/GameAudio.h"
#include "core/Log.h"
#include "model/GameRules.h"
#include "model/MapAccess.h"
#include "model/PhysicsCategories.h"
#include "physics/PhysicsBody.h"
#include "scene/LevelScore.h"
#include "services/AchievementManager.h"
#include "skeleton/SkeletonAnimation.h"

namespace kobrisk {

// A failure in either init step deletes the half-built object; on success the autorelease pool
// holds it, so the caller must add it to a parent or retain it to keep it.
Player* Player::create() {
    auto* player = new (std::nothrow) Player();
    if (player && player->initWithSpriteFrameName("player.png") && player->selfInit()) {
        player->autorelease();
        return player;
    }
    delete player;
    return nullptr;
}

bool Player::selfInit() {
    kb::Size box = getBoundingBox().size;
    width = box.width;
    height = box.height;
    isImmotal = isPoison = false;
    hasContactBelow = hasContactTop = hasContactLeft = hasContactRight = false;
    isScrollingDown = isBreakingWeakPlatform = false;
    fallDown = anchoring = false;
    wallClingTime = wallClingDistance = 0;
    poisonTimeLeft = immortalTimeLeft = blinkCounter = 0;
    status = STATUS_IDLE;
    setObjectType(TYPE_PLAYER);
    setBulletType(TYPE_KUNAI);
    setCanShoot(true);
    baseRunSpeed = kBaseRunSpeed;
    jumpSpeed = kJumpSpeed;
    velocity = kb::Vec2(kBaseRunSpeed, 0);
    angryDelay = 2.0f;
    kickDelay = 3.0f;
    isMasterKicked = false;
    maxRiseHeight = jumpStartY = 0;
    isRiseEnded = false;
    doubleJumpsLeft = 1;

    skeleton = kb::SkeletonAnimation::createWithJsonFile("jack/tavrino.json", "jack/tavrino.atlas", 0.25f);
    if (skeleton) {
        updatePlayerSkin("skin_1");
        skeleton->setPosition(box.width * 0.5f, 0);
        skeleton->setGlobalZOrder(-43);
    }
    // createBody() is not part of this setup, so without a body this call only starts the
    // animation and loads the mentor's countdowns.
    playerIdle();
    if (skeleton) addChild(skeleton);
    setOpacity(0);  // the sprite only gives the box; the skeleton is drawn instead
    hasContactBelow = hasContactTop = hasContactLeft = hasContactRight = false;
    return true;
}

// body helpers --------------------------------------------------------------------------------

kb::PhysicsBody* Player::body() const { return physicsBody; }

// These helpers accept a missing body: reads give zero velocity or a mass of 1, and writes do
// nothing. The state machine can therefore run before createBody().
kb::Vec2 Player::bodyVelocity() const { return physicsBody ? physicsBody->getVelocity() : kb::Vec2::ZERO; }

void Player::setBodyVelocity(const kb::Vec2& v) {
    if (physicsBody) physicsBody->setVelocity(v);
}

void Player::impulse(const kb::Vec2& j) {
    if (physicsBody) physicsBody->applyImpulse(j);
}

void Player::setGravity(bool on) {
    if (physicsBody) physicsBody->setGravityEnable(on);
}

void Player::setMass(float m) {
    if (physicsBody) physicsBody->setMass(m);
}

float Player::mass() const { return physicsBody ? physicsBody->getMass() : 1.0f; }

// Null when the parent is absent or does not implement MapAccess; the mentor calls below check for
// that.
MapAccess* Player::map() const { return dynamic_cast<MapAccess*>(getParent()); }

void Player::createBody() {
    kb::PhysicsBody* b = kb::PhysicsBody::createBox(getBoundingBox().size, kb::PhysicsMaterial(1, 0, 0));
    if (!b) return;
    b->setMass(1);
    // Without rotation the box stays upright, and with zero damping the speed is not worn down
    // between steps.
    b->setRotationEnable(false);
    b->setLinearDamping(0);
    b->setAngularDamping(0);
    b->setDynamic(true);
    b->setGravityEnable(true);
    b->setCategoryBitmask(CATEGORY_PLAYER);
    b->setCollisionBitmask(COLLISION_MASK_PLAYER);
    b->setContactTestBitmask(CONTACT_MASK_PLAYER);
    setPhysicsBody(b);
    physicsBody = b;
}

void Player::removeInstance() {
    // Holds a reference until the end of the method, so that the cleanup cannot destroy the hero
    // while his own code is still running.
    kb::RefPtr<Player> keep(this);
    clearBody();
    cleanMe();
}

// animations ----------------------------------------------------------------------------------

void Player::playAnimation(const char* animation, bool loop) {
    animationName = animation;
    if (skeleton) skeleton->setAnimation(0, animation, loop);
}

void Player::playerIdle() {
    playAnimation("idle", true);
    if (physicsBody) {
        // Standing makes him very heavy and free of gravity. Each way out of STATUS_IDLE that
        // should move him must bring back gravity and mass 1, as run() and jump() do; otherwise
        // later impulses would hardly count.
        setMass(kStandingMass);
        setGravity(false);
    }
    // Each stop restarts both waits from the beginning.
    angryCountdown = angryDelay;
    kickCountdown = kickDelay;
    isMasterAngry = false;
}

void Player::playerRun() {
    playAnimation("run", true);
    removeMasterAngry();
}

void Player::playerJump() {
    playAnimation("jump", false);
    AchievementManager::getInstance()->unlockAchievement(achievement::MR_JUMP);
    playSoundEffect("sync_assets/sound/ninja_jump.mp3");
    removeMasterAngry();
}

void Player::playerJump2() {
    playAnimation("jump_2", false);
    playSoundEffect("sync_assets/sound/ninja_jump.mp3");
}

void Player::playerFalling() { playAnimation("falling", true); }

void Player::playerClimb() { playAnimation("climb", true); }

void Player::playerScrollDown() {
    playAnimation("stomp", true);
    AchievementManager::getInstance()->unlockAchievement(achievement::STOMP_KILLER);
    playSoundEffect("sync_assets/sound/stomp_skill.mp3");
}

void Player::flipX() {
    if (skeleton) skeleton->setScaleX(-skeleton->getScaleX());
}

// movement ------------------------------------------------------------------------------------

void Player::accelerate(const kb::Vec2& v) {
    const float top = velocity.x;
    // Gains at most 47 and ends at the top speed. With a top of 250, a speed of 100 gets +47, 230
    // gets +20, and 300 gets −50, which pulls it back. The sums hold for mass 1.
    impulse(kb::Vec2(std::min(v.x + kRunAcceleration, top) - v.x, 0));
}

bool Player::clingUsedUp() const {
    // Float sums of 2/3 come to 31.99999 after 48 frames; the limit means those 48 frames.
    constexpr float kTolerance = 1e-3f;
    // Whichever limit is reached first ends the cling. At 2/3 point per frame the distance is used
    // up after 48 frames, when the time has only reached 0.8 s.
    return wallClingDistance >= kWallClingLimit - kTolerance || wallClingTime >= kWallClingTimeLimit - kTolerance;
}

// Notes the take-off height; run() and idle() compare the climb with it and start the fall once
// the rise exceeds the limit.
void Player::startJump(float rise) {
    maxRiseHeight = rise;
    jumpStartY = getPositionY();
    isRiseEnded = false;
}

kb::Vec2 Player::run() {
    const kb::Vec2 v = bodyVelocity();
    // Blocked on the right, a running step becomes a standing one: a runner stops, and a hero in
    // the air may cling to the wall.
    if (hasContactRight) return idle();
    switch (status) {
        case STATUS_RUNNING:
            // Stalled or pushed back: the first impulse cancels the backward speed, the second
            // restarts him. From −30 that is +30, then +100, giving 100.
            if (v.x <= 0) {
                impulse(kb::Vec2(-v.x, 0));
                impulse(kb::Vec2(kRestartSpeed, 0));
            } else {
                accelerate(v);
            }
            break;
        case STATUS_IDLE:
            playerRun();
            status = STATUS_RUNNING;
            // Applied while still heavy: after standing it barely moves him; right after the
            // body is made (mass 1) it starts the run at (47, −100).
            impulse(kb::Vec2(kRunAcceleration, -100));
            setGravity(true);
            setMass(1);
            break;
        case STATUS_IN_AIR:
            // Reached only without contact on the right, so the wall has ended and he lets go.
            if (anchoring) setAnchorToWall(false);
            // A stomp keeps its straight line down. Otherwise he speeds up only below the top
            // speed; unlike on the ground, a higher speed is not pulled back.
            if (v.x < velocity.x && !isScrollingDown) accelerate(v);
            if (!isRiseEnded && getPositionY() - jumpStartY > maxRiseHeight) forceFallDown();
            break;
    }
    return bodyVelocity();
}

kb::Vec2 Player::idle() {
    const kb::Vec2 v = bodyVelocity();
    switch (status) {
        case STATUS_RUNNING:
            playerIdle();
            status = STATUS_IDLE;
            // playerIdle() has just set the standing mass, so this impulse has little effect; the
            // velocity write below is what stops the horizontal motion.
            impulse(kb::Vec2(-v.x, -v.y));
            setBodyVelocity(kb::Vec2(0, bodyVelocity().y));
            break;
        case STATUS_IDLE:
            // Scaled by the mass, since at the standing mass a plain −v.x would leave the drift
            // almost unchanged.
            if (v.x != 0) impulse(kb::Vec2(-v.x * mass(), 0));
            // The two waits run one after the other: about 2 s until the mentor gets angry, then
            // about 3 s more until the kick. The kick countdown does not move while the first is
            // still running.
            if (angryCountdown >= 0) {
                angryCountdown -= kFixedStep;  // the mentor counts idle frames
            } else {
                if (kickCountdown < 0) masterKick();
                else kickCountdown -= kFixedStep;
                masterAngry();
            }
            break;
        case STATUS_IN_AIR:
            if (!hasContactRight) break;
            // While still rising, he slides up along the wall and cannot cling; the cling begins
            // only after forceFallDown() has ended the rise.
            if (!isRiseEnded) {
                if (getPositionY() - jumpStartY > maxRiseHeight) forceFallDown();
            } else if (clingUsedUp()) {
                setAnchorToWall(false);
            } else {
                // The step matches the slide: 40 points per second over 60 frames is 2/3 point per
                // frame.
                wallClingDistance = static_cast<float>(static_cast<double>(wallClingDistance) + 2.0 / 3.0);
                wallClingTime = static_cast<float>(static_cast<double>(wallClingTime) + 1.0 / 60.0);
                setAnchorToWall(true);
            }
            impulse(kb::Vec2(-v.x, 0));  // pressed flat against the wall
            break;
    }
    return bodyVelocity();
}

void Player::setAnchorToWall(bool anchor) {
    // idle() asks for the cling on every frame, so only a real change may act; otherwise the climb
    // animation would restart each time.
    if (anchoring == anchor) return;
    anchoring = anchor;
    if (anchor) {
        status = STATUS_IN_AIR;
        playerClimb();
        // Vertical speed is cancelled and gravity turned off before the slide speed is set, so the
        // slide stays at 40 instead of accelerating.
        impulse(kb::Vec2(0, -bodyVelocity().y * mass()));
        setGravity(false);
        setBodyVelocity(kb::Vec2(bodyVelocity().x, -kWallSlideSpeed));
    } else {
        playerFalling();
        setGravity(true);
        // He drops from rest, without the slide speed.
        setBodyVelocity(kb::Vec2(bodyVelocity().x, 0));
    }
}

void Player::jump() {
    // Poison blocks every kind of jump, the double jump and wall jump included.
    if (isPoison) return;
    const kb::Vec2 v = bodyVelocity();
    switch (status) {
        case STATUS_IDLE:
            // From standing, a jump is possible only against something on the right.
            if (!hasContactRight) return;
            playerJump();
            startJump(kJumpRise);
            status = STATUS_IN_AIR;
            // A velocity write does not depend on the mass, so it works although mass 1 is
            // restored only two lines later.
            setBodyVelocity(kb::Vec2(bodyVelocity().x, jumpSpeed));
            setGravity(true);
            setMass(1);
            break;
        case STATUS_RUNNING:
            playerJump();
            startJump(kJumpRise);
            status = STATUS_IN_AIR;
            setBodyVelocity(kb::Vec2(bodyVelocity().x, jumpSpeed));
            break;
        case STATUS_IN_AIR:
            setGravity(true);
            if (anchoring) {
                if (clingUsedUp()) return;
                // The flag is cleared directly, because setAnchorToWall(false) would start the
                // falling animation. A wall jump leaves doubleJumpsLeft alone, so a double jump
                // can still follow.
                anchoring = false;
                // No further cling until the next landing.
                wallClingDistance = kWallClingLimit;
                wallClingTime = kWallClingTimeLimit;
                playerJump();
                startJump(kJumpRise);
                impulse(kb::Vec2(0, -v.y));
                setBodyVelocity(kb::Vec2(bodyVelocity().x, jumpSpeed));
            } else if (doubleJumpsLeft > 0) {
                --doubleJumpsLeft;
                playerJump2();
                // The rise is measured anew from the present height, so the 64 points count from
                // here and not from the ground.
                startJump(kDoubleJumpRise);
                impulse(kb::Vec2(0, -bodyVelocity().y));
                setBodyVelocity(kb::Vec2(bodyVelocity().x, 0));
                // The speed is replaced, not added to: falling at −300 or rising at 200, he leaves
                // at 583.1.
                setBodyVelocity(kb::Vec2(bodyVelocity().x, kDoubleJumpSpeed));
            }
            break;
    }
}

void Player::scrollDown() {
    // The double jump must already be spent, which also rules out a stomp straight after a plain
    // jump.
    if (status != STATUS_IN_AIR || doubleJumpsLeft != 0) return;
    isScrollingDown = true;
    isBreakingWeakPlatform = false;
    playerScrollDown();
    const kb::Vec2 v = bodyVelocity();
    // All earlier motion is removed first, so the dive always starts straight down at the same
    // speed.
    impulse(kb::Vec2(-v.x, -v.y));
    setBodyVelocity(kb::Vec2::ZERO);
    impulse(kb::Vec2(0, -kStompSpeed));
}

// Refills the flight's budgets, then lets the horizontal speed choose between running and
// standing. Gravity and mass are set before that choice because playerIdle() overrides both.
void Player::balanceFallDownStatus() {
    fallDown = false;
    doubleJumpsLeft = 1;
    wallClingDistance = wallClingTime = 0;
    anchoring = false;
    setGravity(true);
    setMass(1);
    kb::Vec2 v = bodyVelocity();
    v.y = 0;
    if (v.x > 0) {
        // A hero already marked as running keeps his animation instead of starting it again.
        if (status != STATUS_RUNNING) {
            playerRun();
            status = STATUS_RUNNING;
        }
    } else {
        v.x = 0;
        playerIdle();
        status = STATUS_IDLE;
    }
    setBodyVelocity(v);
}

void Player::balanceCurrentStatus() {
    if (status == STATUS_IN_AIR) KB_LOGD("player", "balanceCurrentStatus");
}

void Player::setFallDown(bool fall) {
    // Repeated calls with the same value do nothing. In the air a new value changes only the flag;
    // on the ground, true also starts the fall.
    if (fallDown == fall) return;
    fallDown = fall;
    if (fall && status != STATUS_IN_AIR) {
        status = STATUS_IN_AIR;
        playerFalling();
        setGravity(true);
    }
}

// Ends the rise without touching the velocity. Setting isRiseEnded stops run() and idle() from
// calling this again and permits the cling; fallDown is written directly, so a later
// setFallDown(true) finds nothing to change.
void Player::forceFallDown() {
    status = STATUS_IN_AIR;
    playerFalling();
    isRiseEnded = true;
    fallDown = true;
}

void Player::adjustRightContact() {
    const kb::Vec2 v = bodyVelocity();
    impulse(kb::Vec2(-v.x, 0));
    setBodyVelocity(kb::Vec2::ZERO);
}

// status effects ------------------------------------------------------------------------------

void Player::updatePlayerSkin(const char* skin) {
    skinName = skin;
    if (skeleton) skeleton->setSkin(skin);
}

void Player::setImmotal() {
    updatePlayerSkin("skin_2");
    isImmotal = true;
    immortalTimeLeft = kImmortalTime;
}

void Player::setUnImmotal() {
    // Poison that outlasts the immortality keeps its own skin.
    if (!isPoison) updatePlayerSkin("skin_1");
    isImmotal = false;
}

void Player::setPoison(GameObject* source) {
    isPoison = true;
    poisonTimeLeft = kPoisonTime;
    float rate = source ? source->getRatePoison() : 1.0f;
    // The body is slowed at once and the top speed lowered to match. At a top of 250 and a rate of
    // 0.6, the impulse is −100 and the new top 150. The impulse must come first, as it needs the
    // old top. A null source gives rate 1, so nothing slows down.
    impulse(kb::Vec2(-(1 - rate) * velocity.x, 0));
    velocity.x = velocity.x * rate;
    updatePlayerSkin("skin_3");
}

void Player::setUnPoison() {
    isPoison = false;
    // Returns to the base speed rather than dividing by the rate, so several poisonings in a row
    // are undone together.
    velocity.x = baseRunSpeed;
    updatePlayerSkin("skin_1");
}

void Player::update(float dt) {
    if (isPoison) {
        poisonTimeLeft -= dt;
        if (poisonTimeLeft < 0) setUnPoison();
    }
    if (isImmotal) {
        immortalTimeLeft -= dt;
        if (immortalTimeLeft < 0) {
            setUnImmotal();
            return;
        }
        if (isPoison) return;  // no blinking while poisoned
        // One blink takes ten frames: "skin_1" from the fifth, "skin_2" again from the tenth, when
        // the count restarts. The counter is a float but holds whole numbers, so comparing it with
        // 5 is exact.
        blinkCounter += 1;
        if (blinkCounter == 5) {
            updatePlayerSkin("skin_1");
        } else if (blinkCounter >= 10) {
            updatePlayerSkin("skin_2");
            blinkCounter = 0;
        }
    }
}

namespace {
// Kept as a string: a bonus eaten in play builds no name.
const std::string kEatBonusSound = "sync_assets/sound/pizza_mutagen.mp3";
}  // namespace

void Player::eatBonus(GameObject* bonus) {
    playSoundEffect(kEatBonusSound);
    if (!bonus) return;
    // A mutagen gives two units of blood, while a pizza is only counted in the score. Other types
    // have no effect beyond the sound.
    switch (bonus->getObjectType()) {
        case TYPE_MUTAGEN:
            AchievementManager::getInstance()->incrementAchievement(achievement::MUTAMEN);
            LevelScore::getInstance()->changeNumberBlood(2);
            break;
        case TYPE_PIZZA:
            AchievementManager::getInstance()->incrementAchievement(achievement::EAT_LIKE_A_PIG);
            LevelScore::getInstance()->insertAnObject(TYPE_PIZZA, 1);
            break;
        default: break;
    }
}

void Player::lostBlood() { LevelScore::getInstance()->changeNumberBlood(-1); }

void Player::masterAngry() {
    // idle() calls this on every frame once the wait is over; the flag lets the map hear of it
    // just once until removeMasterAngry() clears it.
    if (isMasterAngry) return;
    isMasterAngry = true;
    if (MapAccess* m = map()) m->masterAngry();
}

void Player::removeMasterAngry() {
    if (!isMasterAngry) return;
    if (MapAccess* m = map()) m->removeMasterAngry();
    isMasterAngry = false;
}

void Player::masterKick() {
    // Only selfInit() clears this flag, so the mentor kicks once in the hero's lifetime, however
    // often he stops.
    if (isMasterKicked) return;
    isMasterKicked = true;
    if (MapAccess* m = map()) m->masterKick();
}

}  // namespace kobrisk

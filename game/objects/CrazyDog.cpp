#include "objects/CrazyDog.h"

#include "model/PhysicsCategories.h"
#include "objects/ObjectBuild.h"
#include "physics/PhysicsBody.h"
#include "scene/LevelScore.h"
#include "skeleton/SkeletonAnimation.h"

namespace kobrisk {

namespace {
const std::string kFrameName = "sprite_crazydog.png";
// Sounds by name, made once (a literal argument would build a string each time one plays).
const std::string kCrazyDogSound = "sync_assets/sound/crazy_dog.mp3";
const std::string kEnemyDeathSound = "sync_assets/sound/enemy_death.mp3";

/// The frame's bottom sits 25.6 points below the cell centre: 9.6 below the cell, on the top of
/// a ground or weak-rock body in the row below.
constexpr float kFeetBelowCellCentre = 25.6f;
}  // namespace

CrazyDog* CrazyDog::create(TILE_MAP_DATA& data) { return buildFromFrame<CrazyDog>(kFrameName, data); }

void CrazyDog::parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data) {
    if (properties.count("Amount")) data.amount = kb::findProperty(properties, "Amount").asInt();
    if (properties.count("Interval")) data.interval = kb::findProperty(properties, "Interval").asFloat();
    if (properties.count("Timer")) data.timer = kb::findProperty(properties, "Timer").asFloat();
    data.type = TYPE_CRAZY_DOG;
}

void CrazyDog::selfInit(TILE_MAP_DATA& data) {
    BaseEnemy::selfInit();
    runFactor = data.interval;
    velocity = kb::Vec2(runFactor * kRunSpeedPerFactor, 0);
    fuseTime = data.timer;
    kb::Size size = getContentSize();
    // The node is placed by its centre, so half the height is added back: a 60-point frame on a
    // cell centred at y = 100 has its feet at 74.4 and its centre at 104.4.
    setPosition(data.position.x, data.position.y - kFeetBelowCellCentre + size.height * 0.5f);
    if (makeSkeleton(TYPE_CRAZY_DOG)) {
        skeleton->setAnimation(0, "idle", true);
        skeleton->setPosition(size.width * 0.5f, 0);
        addChild(skeleton);
    }
    isEnabled = data.amount != 0;
    // The frame sprite still supplies the size for the body, but the skeleton is what the player
    // sees.
    setOpacity(0);
    objectType = TYPE_CRAZY_DOG;
    if (isEnabled && physicBodyCreatable) createBody();
}

void CrazyDog::createBody() {
    if (physicsBody) return;
    kb::PhysicsBody* body = kb::PhysicsBody::createBox(getBoundingBox().size, kb::PhysicsMaterial(1, 0, 0));
    if (!body) return;
    body->setDynamic(true);
    body->setGravityEnable(false);
    body->setLinearDamping(0);
    body->setAngularDamping(0);
    body->setRotationEnable(false);
    body->setCategoryBitmask(CATEGORY_CRAZY_DOG);
    body->setContactTestBitmask(CONTACT_MASK_ENEMY);
    body->setCollisionBitmask(COLLISION_MASK_CRAZY_DOG);
    setPhysicsBody(body);
    physicsBody = body;
}

void CrazyDog::update(float dt) {
    // This stands ahead of the isActive test because a sleeping dog needs a body before anything
    // can touch it.
    if (isEnabled && physicBodyCreatable && !physicsBody) createBody();
    if (!isActive) return;
    // isActive can still be true after the dog was hit, so without the isDestroyed test the speed
    // would be given back to a dog that has just been stopped.
    if (physicsBody && !isDestroyed) {
        // Keep the run going: a seam between two ground tiles can catch the box and stop it dead.
        kb::Vec2 v = physicsBody->getVelocity();
        if (v.x != velocity.x) physicsBody->setVelocity(kb::Vec2(velocity.x, v.y));
    }
    fuseTime -= dt;
    if (fuseTime < 0) {
        isActive = false;
        runAnimBreak();
        return;
    }
    // The last second of the fuse blinks, so a player learns to jump the dog before it goes off.
    showFuseLit(fuseTime < kFuseWarning && static_cast<int>(fuseTime / kBlinkPhase) % 2 == 0);
}

// The phase comes from update: with 0.95 s left, 0.95 / 0.1 truncates to 9, which is odd, so the
// dog is white; with 0.85 s left it is 8, so it is red.
void CrazyDog::showFuseLit(bool lit) {
    fuseLit = lit;
    if (skeleton) skeleton->setColor(lit ? kb::Color3B(255, 70, 50) : kb::Color3B::WHITE);
}

void CrazyDog::collideAtLeft(kb::Node* target, NodeCallback callback) {
    clearBody();  // no contacts while it wakes
    produceTarget = target;
    produceCallback = std::move(callback);
    // This turns the picture only; the direction of the run comes from the sign of velocity.x.
    setScaleX(-getScaleX());
    if (!skeleton) return;
    skeleton->setGlobalZOrder(kAwakeZ);
    skeleton->setAnimation(0, "open", false);
    skeleton->setCompleteListener([this](kb::TrackEntry* entry) { onAnimationComplete(entry); });
}

void CrazyDog::onAnimationComplete(kb::TrackEntry* entry) {
    kb::TrackEntry* current = skeleton->getCurrent(entry->getTrackIndex());
    if (!current) return;
    const std::string& playing = current->getAnimationName();
    if (playing == "open") {
        if (isDestroyed) return;
        skeleton->setAnimation(0, "run", true);
        if (physicsBody) {
            // From rest, this impulse gives the dog exactly its run speed.
            physicsBody->applyImpulse(kb::Vec2(velocity.x * physicsBody->getMass(), 0));
            physicsBody->setGravityEnable(true);
            physicsBody->setContactTestBitmask(CONTACT_MASK_ENEMY);
        }
        isActive = true;
    } else if (playing == "bum") {
        skeleton->setCompleteListener(nullptr);
        // The map forgot the dog when it exploded; only the node is left to remove.
        hideAndThen([this] { cleanMe(); });
    }
}

void CrazyDog::runAnimBreak() {
    if (isDestroyed) return;
    isDestroyed = true;
    kb::RefPtr<CrazyDog> keep(this);
    playEnemySound(kCrazyDogSound);
    if (cleanInstanceCallback) cleanInstanceCallback(this);
    clearBody();
    if (physicsBody) {
        kb::Vec2 v = physicsBody->getVelocity();
        physicsBody->applyImpulse(kb::Vec2(-v.x * physicsBody->getMass(), 0));
    }
    if (skeleton && skeleton->setAnimation(0, "bum", false)) {
        skeleton->setCompleteListener([this](kb::TrackEntry* entry) { onAnimationComplete(entry); });
    } else {
        hideAndThen([this] { cleanMe(); });
    }
    GameObject* burn = GameObject::create();
    if (!burn) return;
    burn->setObjectType(TYPE_BURN);
    burn->setPosition(getPosition());
    if (produceCallback) produceCallback(burn);
}

// The kill is scored here and not in runAnimateDeath, so calling that method directly adds no
// score.
void CrazyDog::beAttacked() {
    if (!isActive || isDestroyed) return;  // a sleeping dog ignores hits
    LevelScore::getInstance()->insertAnObject(objectType, 1);
    runAnimateDeath();
}

void CrazyDog::runAnimateDeath() {
    if (isDestroyed) return;
    isDestroyed = true;
    kb::RefPtr<CrazyDog> keep(this);
    playEnemySound(kEnemyDeathSound);
    if (cleanInstanceCallback) cleanInstanceCallback(this);
    if (physicsBody) physicsBody->setVelocity(kb::Vec2::ZERO);
    clearBody();
    showFuseLit(false);  // killed cleanly: the fuse is out
    if (skeleton) skeleton->setCompleteListener(nullptr);
    kb::TrackEntry* entry = skeleton ? skeleton->setAnimation(0, "death", false) : nullptr;
    if (!entry) {
        hideAndThen([this] { cleanMe(); });
        return;
    }
    skeleton->setTrackCompleteListener(entry, [this](kb::TrackEntry*) { hideAndThen([this] { cleanMe(); }); });
}

// Saves the fuse that is left, not the starting value: a dog 2 s into a 5 s fuse is stored with 3.
// The amount shrinks to a flag, so 4 is written back as 1.
void CrazyDog::serializedInstanceData(TILE_MAP_DATA& data) {
    data.amount = isEnabled ? 1 : 0;
    data.interval = runFactor;
    data.timer = fuseTime;
}

}  // namespace kobrisk

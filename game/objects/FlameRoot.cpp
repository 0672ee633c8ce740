/*
 * Runs a fixed nozzle on a countdown that update lowers each frame. The first shot waits for the
 * record's interval; after that, one-second phases alternate between firing and idling, and
 * isAttacking tells which one is on. A firing phase plays "start" and, a tenth of a second later,
 * attack builds a Flame and hands it to the parent map. The body is made in selfInit or, if not
 * yet allowed there, by update.
 */
#include "objects/FlameRoot.h"

#include "actions/Actions.h"
#include "app/GameAudio.h"
#include "model/MapAccess.h"
#include "model/ObjectTypes.h"
#include "model/PhysicsCategories.h"
#include "objects/Flame.h"
#include "objects/ObjectBuild.h"
#include "physics/PhysicsBody.h"
#include "skeleton/SkeletonAnimation.h"

namespace kobrisk {

namespace {
// Sounds by name, made once (a literal argument would build a string each time one plays).
const std::string kFlameThrownSound = "sync_assets/sound/flame_thrown.mp3";
}  // namespace

FlameRoot* FlameRoot::create(TILE_MAP_DATA& data) { return buildFromFrame<FlameRoot>("TRANSPARENT.png", data); }

void FlameRoot::parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data) {
    if (properties.count("MoveDirection"))
        data.moveDirection = kb::findProperty(properties, "MoveDirection").asString();
    if (properties.count("Interval")) data.interval = kb::findProperty(properties, "Interval").asFloat();
    data.type = TYPE_FLAME_ROOT;
}

void FlameRoot::selfInit(TILE_MAP_DATA& data) {
    // interval keeps the record's value for serializedInstanceData while countdown is used up.
    // With 0 the root fires on its first update.
    interval = countdown = data.interval;
    isAttacking = false;
    moveDirectionName = data.moveDirection;
    makeSkeleton(TYPE_FLAME_ROOT);  // no animation until it fires: the setup pose is the idle nozzle
    float w = getContentSize().width;
    if (skeleton) addChild(skeleton);
    setPosition(data.position);
    currentDirection = getMoveDirection(moveDirectionName);
    kb::Vec2 skeletonPosition;
    switch (currentDirection) {
        case DIRECTION_UP:
            if (skeleton) skeleton->setScaleY(-skeleton->getScaleY());
            skeletonPosition = kb::Vec2(w * 0.5f, 29);
            break;
        case DIRECTION_DOWN: skeletonPosition = kb::Vec2(w * 0.5f, -4); break;
        case DIRECTION_LEFT:
            if (skeleton) skeleton->setRotation(-90);
            skeletonPosition = kb::Vec2(30, 16);
            break;
        default:
            if (skeleton) skeleton->setRotation(90);
            skeletonPosition = kb::Vec2(2, 16);
            break;
    }
    if (skeleton) skeleton->setPosition(skeletonPosition);
    setOpacity(0);
    objectType = TYPE_FLAME_ROOT;
    if (physicBodyCreatable) createBody();
}

void FlameRoot::createBody() {
    if (physicsBody) return;
    kb::PhysicsBody* body = makeEnemyBody(getBoundingBox().size, false, CATEGORY_FLAME, CONTACT_MASK_FLAME_ROOT, 0);
    if (!body) return;
    setPhysicsBody(body);
    physicsBody = body;
}

// The body and its pointer are kept, so the null check in update does not build a fresh one with
// its masks back on.
void FlameRoot::clearBody() {
    if (!physicsBody) return;
    physicsBody->setCollisionBitmask(0);
    physicsBody->setContactTestBitmask(0);
}

void FlameRoot::update(float dt) {
    if (physicBodyCreatable && !physicsBody) createBody();
    countdown -= dt;
    if (countdown > 0) return;
    // With an interval of 3, "start" plays at 3 s, the flame leaves at 3.1 s, the idle second
    // begins at 4 s and the next "start" comes at 5 s. The time is set, not added, so what a frame
    // overshoots is dropped: a countdown of -0.02 still gives a full second.
    countdown = kCycleStep;
    if (isAttacking) {
        isAttacking = false;  // the idle second
        return;
    }
    isAttacking = true;
    if (skeleton) skeleton->setAnimation(0, "start", false);
    runAction(kb::Sequence::create(kb::DelayTime::create(kFireDelay), kb::CallFunc::create([this] { attack(); })));
}

void FlameRoot::attack() {
    playSoundEffect(kFlameThrownSound);
    Flame* flame = Flame::create(currentDirection);
    if (!flame) return;
    kb::Vec2 p = getPosition();
    // Facing down, the flame rises from the root's own position; otherwise a root at (100, 200)
    // releases it at (100, 190).
    flame->setPosition(currentDirection == DIRECTION_DOWN ? p : kb::Vec2(p.x, p.y - kFlameDrop));
    if (auto* map = dynamic_cast<MapAccess*>(getParent())) map->handleProduceGameObject(flame);
}

void FlameRoot::serializedInstanceData(TILE_MAP_DATA& data) {
    data.moveDirection = moveDirectionName;
    data.interval = interval;
}

}  // namespace kobrisk

#include "objects/DummyPanda.h"

#include "model/PhysicsCategories.h"
#include "objects/BaseTerrain.h"
#include "objects/ObjectBuild.h"
#include "physics/PhysicsBody.h"
#include "scene/LevelScore.h"
#include "skeleton/SkeletonAnimation.h"

namespace kobrisk {

namespace {
const std::string kFrameName = "sprite_dummypanda.png";
// Sounds by name, made once (a literal argument would build a string each time one plays).
const std::string kDummyPandaSound = "sync_assets/sound/dummy_panda.mp3";

constexpr float kAboveCellCentre = 16;
}  // namespace

DummyPanda* DummyPanda::create(TILE_MAP_DATA& data) { return buildFromFrame<DummyPanda>(kFrameName, data); }

void DummyPanda::parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data) {
    parseForBalance(properties, data);
    LevelScore::getInstance()->changeNumberPanda(1);
}

void DummyPanda::parseForBalance(const kb::PropertyMap&, TILE_MAP_DATA& data) { data.type = TYPE_DUMMY_PANDA; }

void DummyPanda::selfInit(TILE_MAP_DATA& data) {
    BaseEnemy::selfInit();
    kb::Size size = getContentSize();
    if (makeSkeleton(TYPE_DUMMY_PANDA)) {
        skeleton->setAnimation(0, "idle", true);
        // The frame's bottom edge is the cell's bottom; the feet go down onto the walkable
        // surface under the cell. Only the drawing moves: the box (which kunai and stomps hit,
        // and which the levels' solutions are timed against) stays where it always was.
        skeleton->setPosition(size.width * 0.5f, -BaseTerrain::kSurfaceDrop);
        addChild(skeleton);
    }
    setPosition(data.position.x + size.width * 0.25f, data.position.y + kAboveCellCentre);
    setOpacity(0);
    objectType = TYPE_DUMMY_PANDA;
    if (physicBodyCreatable) createBody();
}

void DummyPanda::createBody() {
    if (physicsBody) return;
    kb::PhysicsBody* body = makeEnemyBody(getBoundingBox().size, false, CATEGORY_DUMMY_PANDA, CONTACT_MASK_ENEMY, 0);
    if (!body) return;
    setPhysicsBody(body);
    physicsBody = body;
}

void DummyPanda::update(float) {
    if (physicBodyCreatable && !physicsBody) createBody();
}

void DummyPanda::beAttacked() {
    if (isDestroyed) return;
    LevelScore::getInstance()->insertAnObject(objectType, 1);
    runAnimateDeath();
}

void DummyPanda::runAnimateDeath() {
    if (isDestroyed) return;
    isDestroyed = true;
    playEnemySound(kDummyPandaSound);
    LevelScore::getInstance()->changeNumberPandaKill(1);
    kb::TrackEntry* entry = skeleton ? skeleton->setAnimation(0, "bum", true) : nullptr;
    auto leave = [this] { hideAndThen([this] { removeInstance(); }); };
    if (entry) {
        // "bum" loops: only its first completion ends the panda.
        skeleton->setTrackCompleteListener(entry, [this, leave](kb::TrackEntry* done) {
            skeleton->setTrackCompleteListener(done, nullptr);
            leave();
        });
    }
    clearBody();
    if (!entry) leave();
}

}  // namespace kobrisk

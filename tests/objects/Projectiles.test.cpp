// Kunai and flames: the factory, straight flight, and what a kunai is spent on.
#include <gtest/gtest.h>

#include "ObjectsFixture.h"
#include "map/BasePlatform.h"
#include "model/PhysicsCategories.h"
#include "objects/BaseBullet.h"
#include "objects/CrazyDog.h"
#include "objects/Flame.h"
#include "objects/FlyPoison.h"
#include "objects/Spike.h"
#include "objects/WeaponKunai.h"
#include "physics/PhysicsBody.h"
#include "player/Player.h"
#include "scene/LevelScore.h"
#include "skeleton/SkeletonAnimation.h"

using namespace kobrisk;

namespace {

// Null-safe by design: a missing object, one without a skeleton, or an empty track 0 gives "". A
// wrong state then fails a comparison instead of crashing the run.
std::string animationOf(GameObject* o) {
    kb::TrackEntry* e = o && o->getSkeleton() ? o->getSkeleton()->getCurrent(0) : nullptr;
    return e ? e->getAnimationName() : "";
}

// Each test starts from the same map with one frame already run, so frame counts in the tests are
// one short of the age of the objects. Spent projectiles leave the map, so tests hold them in a
// RefPtr before running frames and can still query them afterwards.
class ProjectilesTest : public kbtest::ObjectsTest {
protected:
    /// Row 3 (y 112) holds, left to right: a flame root at column 4, a lowered floor spike at 7, a
    /// sleeping dog at 10, a fly at 13 and a ground wall at 17; the hero starts at (1, 0).
    void SetUp() override {
        ObjectsTest::SetUp();
        // Strings run from the top row down: with twelve rows, index 8 is row 3 and index 11 is
        // row 0. Cells are 32 points wide, so column 7 has its centre at 7 * 32 + 16 = 240.
        level({"", "", "", "", "", "", "", "", "                 G", "", "", "GGGGGGGGGGGGGGGGGGGG"}, {},
              {"", "", "", "", "", "", "", "", "    o  s  d  f"}, {"", "", "", "", "", "", "", "", "", "", "S"});
        start();
        quietFrame();  // bodies
        // Each throw takes one from this count, so the stock must be filled before a test calls
        // throwFrom().
        LevelScore::getInstance()->changeNumberKunai(10);
    }
    /// The hero throws from a map-local point (gravity off, so he stays there).
    WeaponKunai* throwFrom(const kb::Vec2& at) {
        parkHero(at);
        // The size is taken before shoot() because the new kunai is recognised only by its place
        // at the end of the list. The cast gives null if something other than a kunai was added.
        size_t before = map->getProjectiles().size();
        map->shoot();
        EXPECT_EQ(map->getProjectiles().size(), before + 1);
        return dynamic_cast<WeaponKunai*>(map->getProjectiles().back());
    }
};

}  // namespace

TEST_F(ProjectilesTest, OnlyAnOwnerThatThrowsKunaiGetsOne) {
    GameObject* owner = GameObject::create();
    owner->setCanShoot(true);
    owner->setBulletType(TYPE_KUNAI);
    EXPECT_NE(dynamic_cast<WeaponKunai*>(BaseBullet::create(owner)), nullptr);
    // Being allowed to shoot is not enough: the factory builds kunai only, and flames come from
    // Flame::create().
    owner->setBulletType(TYPE_FLAME);
    EXPECT_EQ(BaseBullet::create(owner), nullptr);
    owner->setBulletType(TYPE_KUNAI);
    // The reverse case: the right bullet type, but an owner that may not shoot. Both conditions
    // have to hold.
    owner->setCanShoot(false);
    EXPECT_EQ(BaseBullet::create(owner), nullptr);
    EXPECT_EQ(BaseBullet::create(nullptr), nullptr);
    EXPECT_NE(dynamic_cast<WeaponKunai*>(BaseBullet::create(hero())), nullptr);
}

TEST_F(ProjectilesTest, KunaiFliesRightWithoutFallingAndIsSpentOnAWall) {
    // Above the row of enemies: nothing on its way until the ground wall at column 17.
    const int kunaiBefore = LevelScore::getInstance()->getNumberKunai();
    WeaponKunai* kunai = throwFrom(kb::Vec2(48, 176));
    ASSERT_NE(kunai, nullptr);
    kb::RefPtr<WeaponKunai> keep(kunai);
    kb::PhysicsBody* body = kunai->getGameBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getCategoryBitmask(), CATEGORY_KUNAI);
    // The mask includes 0x8, the category of ground, and 0x2000, that of the dog, so hits on them
    // can be reported. With a collision mask of 0 the kunai is never pushed by what it hits.
    EXPECT_EQ(body->getContactTestBitmask(), 0x33e1au);
    EXPECT_EQ(body->getCollisionBitmask(), 0u);
    EXPECT_FALSE(body->isGravityEnabled());
    EXPECT_EQ(LevelScore::getInstance()->getNumberKunai(), kunaiBefore - 1);
    EXPECT_EQ(plays("thrown_kunai.mp3"), 1u);
    // 30 frames are half a second, and 250 points in that time means 500 points a second, or about
    // 8.33 a frame. The distances in the other kunai tests rest on this figure.
    quietFrames(30);
    EXPECT_NEAR(kunai->getPositionX(), 48 + 250, 0.01);
    EXPECT_NEAR(kunai->getPositionY(), 176, 1e-4);
    // The left edge is given in world coordinates, 14 points left of the node, while the position
    // above is local to the parent.
    EXPECT_NEAR(kunai->getLeft(), kunai->convertToWorldSpaceAR(kb::Vec2::ZERO).x - 14, 1e-3);
    // The wall tile at (3, 17) stands 16 points below its cell: its body spans y 73.6..118.4, so
    // throw again at its height.
    quietFrames(30);
    EXPECT_EQ(kunai->getParent(), nullptr) << "the first kunai flew over the wall and is gone";
}

TEST_F(ProjectilesTest, KunaiIsSpentOnGroundThatStaysWhole) {
    // The wall's cell begins at x 544, 74 points away. Ten frames carry the kunai about 83 points,
    // and y 100 lies within the wall's body.
    WeaponKunai* kunai = throwFrom(kb::Vec2(470, 100));
    kb::RefPtr<WeaponKunai> keep(kunai);
    GameObject* wall = map->getCell(3, 17)->terrainObject;
    ASSERT_NE(wall, nullptr);
    quietFrames(10);
    EXPECT_EQ(kunai->getParent(), nullptr);
    // A spent kunai must leave both the node tree and the map's own list; checking one would not
    // prove the other.
    EXPECT_TRUE(map->getProjectiles().empty());
    EXPECT_EQ(map->getCell(3, 17)->terrainObject, wall);
    EXPECT_FALSE(wall->getIsDestroyed());
}

TEST_F(ProjectilesTest, KunaiPassesALoweredSpikeAndAFlameRootAndKillsAFly) {
    auto* fly = first<FlyPoison>(TYPE_FLY_POISON);
    ASSERT_NE(fly, nullptr);
    // The fly is removed at the end of its death, and its parent is read after that.
    kb::RefPtr<FlyPoison> keepFly(fly);
    // The dog at column 10 sleeps and has a body that reports kunai: throw past it by starting
    // beyond it, then check the others separately.
    WeaponKunai* first = throwFrom(kb::Vec2(60, 112));
    kb::RefPtr<WeaponKunai> keep(first);
    quietFrames(25);  // 208 points: past the root (x 144) and the lowered spike (x 240), short of the dog
    EXPECT_NE(first->getParent(), nullptr);
    EXPECT_GT(first->getPositionX(), 240);
    // The local variable named first hides the fixture's method of that name, so the call needs
    // this->.
    Spike* spike = this->first<Spike>(TYPE_SPIKE);
    // Only 26 frames have run, and the spike first rises at frame 120, so the kunai met it while
    // it was lowered.
    EXPECT_FALSE(spike->getIsAttacking());

    // Now the fly: it has flown on meanwhile; throw straight at it.
    quietFrames(20);
    // The start is taken from the fly's current position, since it moves. The 40 points are
    // measured between the nodes, so the bodies meet before the kunai has covered them all; three
    // frames carry it 25.
    WeaponKunai* second = throwFrom(fly->getPosition() - kb::Vec2(40, 0));
    kb::RefPtr<WeaponKunai> keepSecond(second);
    quietFrames(3);
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_EQ(animationOf(fly), "death");
    EXPECT_EQ(LevelScore::getInstance()->pointAnObject(TYPE_FLY_POISON), LevelScore::getMark(TYPE_FLY_POISON));
    // With the contact mask cleared, the dying fly can report no more hits while its animation
    // still plays.
    EXPECT_EQ(fly->getGameBody()->getContactTestBitmask(), 0u);
    // 40 frames are about 0.67 s, just past the 0.6 s the removal takes.
    quietFrames(40);  // "death" 0.5 s, then 0.1 s
    EXPECT_EQ(fly->getParent(), nullptr);
}

TEST_F(ProjectilesTest, KunaiIsSpentOnAPlatformThatStaysWhole) {
    // The map built by SetUp() is dropped first, so that the one loaded below is the only map in
    // play.
    map->removeFromParentAndCleanup(true);
    kbtest::TmxBuilder b = kbtest::objectTiles();
    b.layer("Terrain", {"", "", "", "", "", "", "", "", "", "", "", "GGGGGGGGGGGGGGGGGGGG"});
    b.layer("Player", {"", "", "", "", "", "", "", "", "", "", "S"});
    // The arguments are column, row, width and height in cells: column 10 gives x 320, and two
    // cells reach 384.
    b.platformRect(10, 3, 2, 1);  // x 320..384, y 96..128
    load(b.write());
    start();
    quietFrame();
    ASSERT_EQ(map->getPlatformRegions().size(), 1u);
    BasePlatform* platform = map->getPlatformRegions()[0]->node;
    ASSERT_NE(platform, nullptr);
    LevelScore::getInstance()->changeNumberKunai(1);
    // From x 250 the platform's edge is 70 points off, and ten frames cover about 83. The height
    // 112 is the middle of the platform.
    WeaponKunai* kunai = throwFrom(kb::Vec2(250, 112));
    kb::RefPtr<WeaponKunai> keep(kunai);
    quietFrames(10);
    EXPECT_EQ(kunai->getParent(), nullptr);
    EXPECT_TRUE(map->getProjectiles().empty());
    EXPECT_EQ(map->getPlatformRegions()[0]->node, platform);
    EXPECT_EQ(platform->getParent(), map);
}

TEST_F(ProjectilesTest, KunaiIsSpentOnASleepingDogThatStaysAsleep) {
    auto* dog = first<CrazyDog>(TYPE_CRAZY_DOG);
    ASSERT_NE(dog, nullptr);
    WeaponKunai* kunai = throwFrom(dog->getPosition() - kb::Vec2(40, 0));
    kb::RefPtr<WeaponKunai> keep(kunai);
    // Five frames carry the kunai about 41.7 points, enough for the 40 between the two nodes.
    quietFrames(5);
    EXPECT_EQ(kunai->getParent(), nullptr);
    EXPECT_FALSE(dog->getIsActive());
    EXPECT_EQ(animationOf(dog), "idle");
    // No points are given: the dog absorbs the kunai without being killed or woken.
    EXPECT_EQ(LevelScore::getInstance()->pointAnObject(TYPE_CRAZY_DOG), 0);
}

TEST_F(ProjectilesTest, KunaiIsSpentOnARaisedSpikeWithoutHarmingIt) {
    Spike* spike = first<Spike>(TYPE_SPIKE);
    ASSERT_NE(spike, nullptr);
    // Together with the frame run in SetUp() this makes 120, the frame on which the spike first
    // rises.
    quietFrames(119);
    ASSERT_TRUE(spike->getIsAttacking());
    WeaponKunai* kunai = throwFrom(spike->getPosition() - kb::Vec2(40, 0));
    kb::RefPtr<WeaponKunai> keep(kunai);
    quietFrames(5);
    EXPECT_EQ(kunai->getParent(), nullptr);
    EXPECT_NE(spike->getParent(), nullptr);
    // The next change is not due until frame 240, so a lowered spike here could only come from the
    // hit.
    EXPECT_TRUE(spike->getIsAttacking());
}

TEST_F(ProjectilesTest, TwoKunaiOnOneFlameMakeItBurstOnce) {
    Flame* flame = Flame::create(DIRECTION_DOWN);  // flies up
    ASSERT_NE(flame, nullptr);
    kb::RefPtr<Flame> keep(flame);
    flame->setPosition(200, 224);  // its box (12 below the node) at the kunai's height
    map->handleProduceGameObject(flame);
    int bursts = 0;
    // Counts starts of "burst" rather than looking at the current animation, because a second
    // start would look the same from outside. The comparison adds 1 or 0.
    flame->getSkeleton()->setStartListener([&](kb::TrackEntry* e) { bursts += e->getAnimationName() == "burst"; });
    parkHero(kb::Vec2(160, 212));
    // Both kunai leave from the same point with no frame between them, so they reach the flame
    // together and the second hit falls on a flame that is already bursting.
    map->shoot();
    map->shoot();
    quietFrames(4);
    EXPECT_EQ(bursts, 1);
    EXPECT_TRUE(flame->getIsDestroyed());
    EXPECT_FALSE(flame->getGameBody()->isInWorld()) << "it touches nothing more";
    // At least one kunai must be spent. The other may survive, because the flame's body leaves the
    // world at the first hit.
    EXPECT_LT(objectsOf(TYPE_KUNAI).size(), 2u);
    // Calls the hit handler directly, as the body can no longer produce a contact; a destroyed
    // flame must ignore it.
    flame->beAttacked();  // any later hit
    EXPECT_EQ(bursts, 1);
    quietFrames(20);  // "burst" 0.3 s
    EXPECT_EQ(flame->getParent(), nullptr);
    EXPECT_TRUE(objectsOf(TYPE_FLAME).empty());
}

TEST_F(ProjectilesTest, FlameDirections) {
    // For the vertical cases the flight is opposite to the name: UP moves down at 170 points a
    // second and DOWN moves up. LEFT and RIGHT move the way they say, with the skeleton turned by
    // 90 degrees instead of flipped.
    struct Case {
        MOVE_DIRECTION direction;
        kb::Vec2 velocity;
        kb::Vec2 skeleton;
        float skeletonScaleY, skeletonRotation;
    } cases[] = {
        {DIRECTION_UP, {0, -170}, {6, 20}, -1, 0},
        {DIRECTION_DOWN, {0, 170}, {6, 6}, 1, 0},
        {DIRECTION_LEFT, {-170, 0}, {6, 20}, 1, -90},
        {DIRECTION_RIGHT, {170, 0}, {6, 20}, 1, 90},
    };
    for (const Case& c : cases) {
        Flame* f = Flame::create(c.direction);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->getObjectType(), TYPE_FLAME);
        EXPECT_EQ(f->getBulletType(), TYPE_FLAME);
        EXPECT_TRUE(f->getCanShoot());
        // A new flame starts fully transparent, although its body is already moving.
        EXPECT_EQ(f->getOpacity(), 0);
        ASSERT_NE(f->getGameBody(), nullptr) << c.direction;
        EXPECT_EQ(f->getGameBody()->getVelocity(), c.velocity) << c.direction;
        EXPECT_EQ(f->getGameBody()->getContactTestBitmask(), 0x1001fu);
        EXPECT_EQ(f->getSkeleton()->getPosition(), c.skeleton) << c.direction;
        EXPECT_EQ(f->getSkeleton()->getScaleY(), c.skeletonScaleY) << c.direction;
        EXPECT_EQ(f->getSkeleton()->getRotation(), c.skeletonRotation) << c.direction;
        EXPECT_EQ(animationOf(f), "flying");
    }
}

TEST_F(ProjectilesTest, AFlameThatHitsTheHeroHurtsAndBursts) {
    Flame* flame = Flame::create(DIRECTION_UP);  // flies down
    kb::RefPtr<Flame> keep(flame);
    // Ten points above the hero and moving down less than 3 points a frame, so two frames are
    // enough only because the bodies are larger than the gap.
    flame->setPosition(200, 260);
    map->handleProduceGameObject(flame);
    parkHero(kb::Vec2(200, 250));
    quietFrames(2);
    EXPECT_EQ(LevelScore::getInstance()->getHeathPoint(), 2);
    EXPECT_TRUE(flame->getIsDestroyed());
}

TEST_F(ProjectilesTest, ReversingOrSavingAProjectileDropsIt) {
    WeaponKunai* a = throwFrom(kb::Vec2(48, 300));
    kb::RefPtr<WeaponKunai> keepA(a);
    // False means the projectile did not turn round. It is taken off the map instead, and at once:
    // no frame runs before the checks below.
    EXPECT_FALSE(a->revertDirection());
    WeaponKunai* b = throwFrom(kb::Vec2(48, 300));
    kb::RefPtr<WeaponKunai> keepB(b);
    b->saveInstaneState();
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_TRUE(map->getProjectiles().empty());
    // Removal must also clear the cell lists, or a cell would keep an entry for an object that has
    // gone.
    for (int r = 0; r < map->getRowCount(); ++r)
        for (int c = 0; c < map->getColumnCount(); ++c) EXPECT_TRUE(map->getCell(r, c)->objects.empty());
}

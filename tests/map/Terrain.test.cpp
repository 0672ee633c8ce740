/*
 * Checks terrain objects on their own, created from hand-made records rather than from a level
 * file. It covers how ground wears out, how a weak rock breaks, when physics bodies are made and
 * which tile properties yield an object. The body tests turn on the static flag
 * physicBodyCreatable, which all game objects share.
 */
#include <gtest/gtest.h>

#include "MapFixture.h"
#include "objects/BaseTerrain.h"
#include "objects/BreakableTerrain.h"
#include "physics/PhysicsBody.h"

namespace {

using kbtest::MapTest;
using namespace kobrisk;

class Terrain : public MapTest {
protected:
    // The position is the centre of row 2, column 3: x = 3 * 32 + 16 = 112 and y = 2 * 32 + 16 =
    // 80.
    TILE_MAP_DATA record(GAME_OBJECT_TYPE_2 type, const char* image = "ground_1.png") {
        TILE_MAP_DATA d;
        d.type = type;
        d.imageIndex = image;
        d.coordinate = CELL_COORDINATE(2, 3);
        d.position = kb::Vec2(112, 80);
        return d;
    }
};

TEST_F(Terrain, GroundWearAddsUpAcrossContactsAndCrumblesOnTheRightStep) {
    // Set before the ground is made, so that its body is there without waiting for an update.
    GameObject::physicBodyCreatable = true;
    TILE_MAP_DATA d = record(TYPE_GROUND);
    Ground* ground = Ground::create(d);
    ASSERT_NE(ground, nullptr);
    scene->addChild(ground);
    ASSERT_NE(ground->getPhysicsBody(), nullptr);
    EXPECT_EQ(ground->getPosition(), kb::Vec2(112, 64)) << "16 below the cell centre";
    EXPECT_FLOAT_EQ(ground->getTop(), 86.4f);
    for (int i = 0; i < 100; ++i) ground->runAnimCollideTop();
    EXPECT_TRUE(ground->getIsShaking());
    // Stopping ends the shaking and leaves the ground fully opaque but keeps the wear: 100 steps
    // and 79 more make 179, and the next one breaks it.
    ground->stopAnimCollideTop();
    EXPECT_FALSE(ground->getIsShaking());
    EXPECT_EQ(ground->getOpacity(), 255);
    for (int i = 0; i < 79; ++i) ground->runAnimCollideTop();
    EXPECT_GE(ground->getDurability(), 0);
    EXPECT_TRUE(ground->getPhysicsBody()->isInWorld());
    ground->runAnimCollideTop();
    EXPECT_LT(ground->getDurability(), 0) << "the 180th step in all";
    EXPECT_FALSE(ground->getPhysicsBody()->isInWorld()) << "the hero falls through";
    // Crumbling takes the body out of the world, yet the object does not count as destroyed at
    // this point.
    EXPECT_FALSE(ground->getIsDestroyed());
}

TEST_F(Terrain, WeakRockBrokenTwiceBreaksOnce) {
    GameObject::physicBodyCreatable = true;
    TILE_MAP_DATA d = record(TYPE_WEAK_ROCK, "weakrock_1.png");
    WeakRock* rock = WeakRock::create(d);
    ASSERT_NE(rock, nullptr);
    scene->addChild(rock);
    rock->broken();
    EXPECT_TRUE(rock->getIsDestroyed());
    // With both masks at zero the broken rock no longer blocks anything or reports contacts.
    EXPECT_EQ(rock->getPhysicsBody()->getContactTestBitmask(), 0u);
    EXPECT_EQ(rock->getPhysicsBody()->getCollisionBitmask(), 0u);
    kb::Node* firstAnimation = rock->getChildrenCount() ? rock->getChildren().back() : nullptr;
    rock->broken();
    EXPECT_EQ(rock->getChildrenCount() ? rock->getChildren().back() : nullptr, firstAnimation);
}

TEST_F(Terrain, BodiesWaitForThePhysicsWorld) {
    TILE_MAP_DATA d = record(TYPE_GROUND);
    Ground* ground = Ground::create(d);
    scene->addChild(ground);
    EXPECT_EQ(ground->getPhysicsBody(), nullptr);
    frames(0);
    // One update with the flag still off shows that the missing body is due to the flag and not to
    // a missing update.
    director->mainLoop(kbtest::kFrame);
    EXPECT_EQ(ground->getPhysicsBody(), nullptr);
    GameObject::physicBodyCreatable = true;
    director->mainLoop(kbtest::kFrame);
    EXPECT_NE(ground->getPhysicsBody(), nullptr) << "made in the first update after it is allowed";
}

TEST_F(Terrain, FactoryAndReadersByKind) {
    struct Case {
        const char* objectType;
        const char* image;
        GAME_OBJECT_TYPE_2 expected;
        bool builds;
    };
    const Case cases[] = {
        {"Rock", "rock_1.png", TYPE_ROCK, true},
        {"Rock", "", TYPE_EMPTY, false},
        {"Ground", "ground_2.png", TYPE_GROUND, true},
        {"WeakRock", "", TYPE_EMPTY, false},
        {"Complete", "", TYPE_END_POINT, true},
        {"StartPoint", "", TYPE_START_POINT, true},
        {"CompleteLine", "", TYPE_COMPLETE_LINE, true},
        {"Invisible", "", TYPE_INVISIBLE, true},
        {"Depth", "", TYPE_EMPTY, false},
        {"Pizza", "", TYPE_EMPTY, false},
    };
    for (const auto& c : cases) {
        kb::PropertyMap props{{"ObjectType", c.objectType}};
        // The property is left out rather than set to an empty text. Without it a Rock or WeakRock
        // stays TYPE_EMPTY, and create() returns null.
        if (*c.image) props["ImageIndex"] = c.image;
        TILE_MAP_DATA d;
        BaseTerrain::parse(props, d);
        EXPECT_EQ(d.type, c.expected) << c.objectType;
        BaseTerrain* built = BaseTerrain::create(d);
        EXPECT_EQ(built != nullptr, c.builds) << c.objectType;
        if (built && c.expected == TYPE_END_POINT) {
            EXPECT_NE(built->getPhysicsBody(), nullptr);
        }
        if (built && c.expected == TYPE_START_POINT) {
            EXPECT_EQ(built->getPhysicsBody(), nullptr);
        }
    }
}

}  // namespace

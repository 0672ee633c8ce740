// The bonus and enemy readers and the kind factory: which record a tile gives and which object a
// record builds.
#include <gtest/gtest.h>

#include "ObjectsFixture.h"
#include "TestEnvironment.h"
#include "objects/BaseBonus.h"
#include "objects/BaseEnemy.h"
#include "objects/CrazyDog.h"
#include "objects/DragonSpike.h"
#include "objects/DummyPanda.h"
#include "objects/FlameRoot.h"
#include "objects/FlyPoison.h"
#include "objects/Mutagen.h"
#include "objects/ObjectFactory.h"
#include "objects/Pizza.h"
#include "objects/Spike.h"
#include "render/SpriteFrame.h"
#include "render/SpriteFrameCache.h"
#include "scene/LevelScore.h"

using namespace kobrisk;

namespace {

// One row of a reader table: the tile's properties and the record fields expected from them. The
// name appears in the failure message, since all rows run inside one test.
struct ReaderCase {
    const char* name;
    kb::PropertyMap properties;
    GAME_OBJECT_TYPE_2 type;
    std::string moveDirection;
    int amount;
    float interval;
    float timer;
};

// Starts from a fresh record for each call, so a field the reader leaves alone keeps its default
// and nothing carries over from the row before. The function pointer lets bonus and enemy readers
// share the helper.
TILE_MAP_DATA read(void (*reader)(const kb::PropertyMap&, TILE_MAP_DATA&), const kb::PropertyMap& properties) {
    TILE_MAP_DATA data;
    reader(properties, data);
    return data;
}

}  // namespace

TEST(ObjectReaders, RecordsFromTileProperties) {
    // Kind names are matched with their exact case and only within their own layer. A name that
    // does not match gives TYPE_EMPTY, and the mutagen's interval of 3 is dropped.
    const std::vector<ReaderCase> cases = {
        {"mutagen", {{"ObjectType", "Mutagen"}, {"Interval", 3.0f}}, TYPE_MUTAGEN, "", 0, 0, 0},
        {"pizza", {{"ObjectType", "Pizza"}}, TYPE_PIZZA, "", 0, 0, 0},
        {"lower-case pizza", {{"ObjectType", "pizza"}}, TYPE_EMPTY, "", 0, 0, 0},
        {"enemy name on the bonus layer", {{"ObjectType", "FlyPoison"}}, TYPE_EMPTY, "", 0, 0, 0},
        {"no kind", {{"Interval", 2.0f}}, TYPE_EMPTY, "", 0, 0, 0},
    };
    for (const auto& c : cases) {
        TILE_MAP_DATA data = read(BaseBonus::parse, c.properties);
        EXPECT_EQ(data.type, c.type) << c.name;
        EXPECT_EQ(data.interval, 0) << c.name;  // bonuses read nothing else
    }
}

TEST(ObjectReaders, EnemyRecordsFromTileProperties) {
    // Each kind reads only its own properties, so several rows carry extra ones that must be
    // ignored. The spike is the odd case: its Timer of 2.9 lands in the interval, while its
    // Interval of 7 is lost. The dragon's whole number 3 shows that an integer property also
    // serves as an interval.
    const std::vector<ReaderCase> cases = {
        {"fly",
         {{"ObjectType", "FlyPoison"}, {"MoveDirection", "Left"}, {"Interval", 0.5f}},
         TYPE_FLY_POISON,
         "Left",
         0,
         0.5f,
         0},
        {"fly without properties", {{"ObjectType", "FlyPoison"}}, TYPE_FLY_POISON, "", 0, 0, 0},
        {"dragon",
         {{"ObjectType", "DragonSpike"}, {"MoveDirection", "Up"}, {"Interval", 3}},
         TYPE_DRAGON_SPIKE,
         "Up",
         0,
         3,
         0},
        {"dog",
         {{"ObjectType", "CrazyDog"}, {"Amount", 1}, {"Interval", 1.5f}, {"Timer", 2.0f}},
         TYPE_CRAZY_DOG,
         "",
         1,
         1.5f,
         2},
        {"dog ignores MoveDirection",
         {{"ObjectType", "CrazyDog"}, {"MoveDirection", "Up"}},
         TYPE_CRAZY_DOG,
         "",
         0,
         0,
         0},
        {"spike keeps its Timer as interval",
         {{"ObjectType", "Spike"}, {"MoveDirection", "Down"}, {"Timer", 2.9f}, {"Interval", 7.0f}},
         TYPE_SPIKE,
         "Down",
         0,
         2.9f,
         0},
        {"flame root",
         {{"ObjectType", "FlameRoot"}, {"MoveDirection", "Up"}, {"Interval", 5.0f}},
         TYPE_FLAME_ROOT,
         "Up",
         0,
         5,
         0},
        {"panda", {{"ObjectType", "DummyPanda"}, {"Interval", 5.0f}}, TYPE_DUMMY_PANDA, "", 0, 0, 0},
        {"bonus name on the enemy layer", {{"ObjectType", "Pizza"}}, TYPE_EMPTY, "", 0, 0, 0},
        {"unknown", {{"ObjectType", "Dragon"}}, TYPE_EMPTY, "", 0, 0, 0},
    };
    for (const auto& c : cases) {
        TILE_MAP_DATA data = read(BaseEnemy::parse, c.properties);
        EXPECT_EQ(data.type, c.type) << c.name;
        EXPECT_EQ(data.moveDirection, c.moveDirection) << c.name;
        EXPECT_EQ(data.amount, c.amount) << c.name;
        EXPECT_FLOAT_EQ(data.interval, c.interval) << c.name;
        EXPECT_FLOAT_EQ(data.timer, c.timer) << c.name;
    }
    // The score is shared by the whole test program, so it is left cleared for the tests that
    // follow.
    LevelScore::getInstance()->reset();
}

TEST(ObjectReaders, OnlyThePlayReaderCountsPandas) {
    LevelScore* score = LevelScore::getInstance();
    // The checks below use absolute counts, so pandas counted earlier have to be removed first.
    score->reset();
    kb::PropertyMap panda{{"ObjectType", "DummyPanda"}};
    // The balance readers go over the same tiles without playing them. If they counted too, the
    // total would exceed the number of pandas the player can find.
    read(parseEnemyTileForBalance, panda);
    read(BaseEnemy::parseForBalance, panda);
    EXPECT_EQ(score->getTotalPanda(), 0);
    TILE_MAP_DATA data = read(parseEnemyTile, panda);
    EXPECT_EQ(data.type, TYPE_DUMMY_PANDA);
    // A different enemy goes through the counting reader as well, so the final total of 1 shows
    // that only pandas are added.
    read(parseEnemyTile, {{"ObjectType", "FlyPoison"}});
    EXPECT_EQ(score->getTotalPanda(), 1);
    score->reset();
}

class ObjectFactoryTest : public kbtest::ObjectsTest {};

TEST_F(ObjectFactoryTest, EveryKindBuildsItsClassAndOthersNothing) {
    struct Case {
        GAME_OBJECT_TYPE_2 type;
        // The lambdas in the table capture nothing and so convert to this plain pointer. The cast
        // inside checks the real class, which the type field alone would not prove.
        bool (*is)(GameObject*);
    };
    const std::vector<Case> cases = {
        {TYPE_MUTAGEN, [](GameObject* o) { return dynamic_cast<Mutagen*>(o) != nullptr; }},
        {TYPE_PIZZA, [](GameObject* o) { return dynamic_cast<Pizza*>(o) != nullptr; }},
        {TYPE_FLY_POISON, [](GameObject* o) { return dynamic_cast<FlyPoison*>(o) != nullptr; }},
        {TYPE_DUMMY_PANDA, [](GameObject* o) { return dynamic_cast<DummyPanda*>(o) != nullptr; }},
        {TYPE_DRAGON_SPIKE, [](GameObject* o) { return dynamic_cast<DragonSpike*>(o) != nullptr; }},
        {TYPE_CRAZY_DOG, [](GameObject* o) { return dynamic_cast<CrazyDog*>(o) != nullptr; }},
        {TYPE_SPIKE, [](GameObject* o) { return dynamic_cast<Spike*>(o) != nullptr; }},
        {TYPE_FLAME_ROOT, [](GameObject* o) { return dynamic_cast<FlameRoot*>(o) != nullptr; }},
    };
    for (const auto& c : cases) {
        TILE_MAP_DATA data;
        data.type = c.type;
        data.coordinate = CELL_COORDINATE(2, 3);
        data.position = kb::Vec2(112, 80);
        GameObject* object = createGameObject(data);
        // Stops the test on a null result, since the lines below use the object directly.
        ASSERT_NE(object, nullptr) << c.type;
        EXPECT_TRUE(c.is(object)) << c.type;
        EXPECT_EQ(object->getObjectType(), c.type);
        EXPECT_EQ(object->getInitCoordinate(), CELL_COORDINATE(2, 3));
        EXPECT_EQ(object->getGameBody(), nullptr) << "bodies wait for the physics world";
    }
    // These are valid kinds that the factory does not build from a record, so a caller has to be
    // ready for a null result.
    for (GAME_OBJECT_TYPE_2 none : {TYPE_EMPTY, TYPE_DEPTH, TYPE_BURN, TYPE_KUNAI, TYPE_FLAME, TYPE_PLAYER}) {
        TILE_MAP_DATA data;
        data.type = none;
        EXPECT_EQ(createGameObject(data), nullptr) << none;
    }
    TILE_MAP_DATA bogus;
    // A number outside the tested kinds must also end in null, so a damaged record does not turn
    // into some default object.
    bogus.type = static_cast<GAME_OBJECT_TYPE_2>(99);
    EXPECT_EQ(createGameObject(bogus), nullptr);
}

TEST_F(ObjectFactoryTest, AMissingFrameBuildsNothing) {
    auto* cache = kb::SpriteFrameCache::getInstance();
    // The reference keeps the frame alive after the cache lets go of it, so the same frame can be
    // put back for the tests that run later.
    kb::RefPtr<kb::SpriteFrame> saved(cache->getSpriteFrameByName("sprite_crazydog.png"));
    cache->removeSpriteFrameByName("sprite_crazydog.png");
    TILE_MAP_DATA data;
    data.type = TYPE_CRAZY_DOG;
    {
        // The capture covers just the call that is meant to fail, so messages from the rest of the
        // test stay outside it.
        kbtest::LogCapture log;
        EXPECT_EQ(createGameObject(data), nullptr);
    }
    cache->addSpriteFrame(saved.get(), "sprite_crazydog.png");
    // Building works again with the same record, which shows that the missing frame was the cause
    // and that the cache is restored.
    EXPECT_NE(createGameObject(data), nullptr);
}

TEST_F(ObjectFactoryTest, PlacementOnTheCell) {
    // Cell (2, 3): centre (112, 80).
    auto build = [](GAME_OBJECT_TYPE_2 type, const std::string& direction = "") {
        // Only kind, direction and position are set, so differences between the results below come
        // from each class's own placement rules.
        TILE_MAP_DATA data;
        data.type = type;
        data.moveDirection = direction;
        data.position = kb::Vec2(112, 80);
        return createGameObject(data);
    };
    EXPECT_EQ(build(TYPE_PIZZA)->getPosition(), kb::Vec2(112, 80));
    EXPECT_EQ(build(TYPE_FLY_POISON)->getPosition(), kb::Vec2(112, 80));
    EXPECT_EQ(build(TYPE_DRAGON_SPIKE)->getPosition(), kb::Vec2(112, 80));
    // The shift of 8 to the right is a quarter of a width of 32, and 80 + 16 gives the height of
    // 96.
    EXPECT_EQ(build(TYPE_DUMMY_PANDA)->getPosition(), kb::Vec2(112 + 8, 96));  // w × 0.25, +16
    // The feet stand at 80 - 25.6 = 54.4, and the position lies 13 above them, at 67.4.
    EXPECT_FLOAT_EQ(build(TYPE_CRAZY_DOG)->getPositionY(), 80 - 25.6f + 13);   // feet 25.6 below
    // A spike pointing down is lowered by 14.4 to 65.6, while one pointing up stays on the cell's
    // centre. The cast is there because 80 - 14.4 is a double and the macro compares floats.
    EXPECT_FLOAT_EQ(build(TYPE_SPIKE, "Down")->getPositionY(), static_cast<float>(80 - 14.4));
    EXPECT_EQ(build(TYPE_SPIKE, "Up")->getPosition(), kb::Vec2(112, 80));
    EXPECT_EQ(build(TYPE_FLAME_ROOT, "Left")->getPosition(), kb::Vec2(112, 80));
    EXPECT_EQ(build(TYPE_FLAME_ROOT, "Left")->getCurrentDirection(), DIRECTION_LEFT);
    // A direction the flame root does not know falls back to the right, so a misspelt property
    // still gives a working object.
    EXPECT_EQ(build(TYPE_FLAME_ROOT, "Sideways")->getCurrentDirection(), DIRECTION_RIGHT);
    EXPECT_EQ(build(TYPE_DRAGON_SPIKE)->getGlobalZOrder(), -44);
}

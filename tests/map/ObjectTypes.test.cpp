/*
 * Checks the functions that turn texts from a level file into object kinds and directions. Each
 * name goes through all three kind functions, so a name known to one must be unknown to the other
 * two.
 */
#include <gtest/gtest.h>

#include "model/ObjectTypes.h"

namespace {

using namespace kobrisk;

TEST(ObjectTypes, LevelFileNamesMapToKindsExactly) {
    struct Case {
        const char* text;
        GAME_OBJECT_TYPE_2 terrain, bonus, enemy;
    };
    // Matching is on the whole text with its case: Complete and CompleteLine are different kinds,
    // while complete in lower case and Rock with a trailing space give TYPE_EMPTY from all three
    // functions.
    const Case cases[] = {
        {"Rock", TYPE_ROCK, TYPE_EMPTY, TYPE_EMPTY},
        {"WeakRock", TYPE_WEAK_ROCK, TYPE_EMPTY, TYPE_EMPTY},
        {"Ground", TYPE_GROUND, TYPE_EMPTY, TYPE_EMPTY},
        {"Tutorial", TYPE_TUTORIAL, TYPE_EMPTY, TYPE_EMPTY},
        {"Depth", TYPE_DEPTH, TYPE_EMPTY, TYPE_EMPTY},
        {"Invisible", TYPE_INVISIBLE, TYPE_EMPTY, TYPE_EMPTY},
        {"StartPoint", TYPE_START_POINT, TYPE_EMPTY, TYPE_EMPTY},
        {"Complete", TYPE_END_POINT, TYPE_EMPTY, TYPE_EMPTY},
        {"CompleteLine", TYPE_COMPLETE_LINE, TYPE_EMPTY, TYPE_EMPTY},
        {"complete", TYPE_EMPTY, TYPE_EMPTY, TYPE_EMPTY},
        {"Mutagen", TYPE_EMPTY, TYPE_MUTAGEN, TYPE_EMPTY},
        {"Pizza", TYPE_EMPTY, TYPE_PIZZA, TYPE_EMPTY},
        {"FlyPoison", TYPE_EMPTY, TYPE_EMPTY, TYPE_FLY_POISON},
        {"DummyPanda", TYPE_EMPTY, TYPE_EMPTY, TYPE_DUMMY_PANDA},
        {"DragonSpike", TYPE_EMPTY, TYPE_EMPTY, TYPE_DRAGON_SPIKE},
        {"CrazyDog", TYPE_EMPTY, TYPE_EMPTY, TYPE_CRAZY_DOG},
        {"Spike", TYPE_EMPTY, TYPE_EMPTY, TYPE_SPIKE},
        {"FlameRoot", TYPE_EMPTY, TYPE_EMPTY, TYPE_FLAME_ROOT},
        {"", TYPE_EMPTY, TYPE_EMPTY, TYPE_EMPTY},
        {"Rock ", TYPE_EMPTY, TYPE_EMPTY, TYPE_EMPTY},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getTerrainType(c.text), c.terrain) << c.text;
        EXPECT_EQ(getBonusType(c.text), c.bonus) << c.text;
        EXPECT_EQ(getEnemyType(c.text), c.enemy) << c.text;
    }
}

TEST(ObjectTypes, MoveDirectionTexts) {
    EXPECT_EQ(getMoveDirection("Left"), DIRECTION_LEFT);
    EXPECT_EQ(getMoveDirection("Up"), DIRECTION_UP);
    EXPECT_EQ(getMoveDirection("Down"), DIRECTION_DOWN);
    // An unknown text is not an error here but falls back to the right, so left in lower case
    // gives the opposite of Left.
    EXPECT_EQ(getMoveDirection("left"), DIRECTION_RIGHT);
    EXPECT_EQ(getMoveDirection(""), DIRECTION_RIGHT);
}

}  // namespace

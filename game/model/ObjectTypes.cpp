/*
 * Turns the kind and direction texts of the level files into enum values. Each kind function hands
 * its own table to one shared search, so a name is known only to the function of its group:
 * "Pizza" is a bonus, but getTerrainType gives TYPE_EMPTY for it.
 */
#include "model/ObjectTypes.h"

#include <utility>

namespace kobrisk {

namespace {
// The table is taken by reference so that N comes from the array itself: a new row needs no count
// to be updated. Rows are tried in order and the first match wins.
template <size_t N>
GAME_OBJECT_TYPE_2 lookup(const std::string& name, const std::pair<const char*, GAME_OBJECT_TYPE_2> (&table)[N]) {
    for (const auto& [text, type] : table)
        if (name == text) return type;
    return TYPE_EMPTY;
}
}  // namespace

GAME_OBJECT_TYPE_2 getTerrainType(const std::string& name) {
    static const std::pair<const char*, GAME_OBJECT_TYPE_2> table[] = {
        {"Rock", TYPE_ROCK},
        {"WeakRock", TYPE_WEAK_ROCK},
        {"Ground", TYPE_GROUND},
        {"Tutorial", TYPE_TUTORIAL},
        {"Depth", TYPE_DEPTH},
        {"Invisible", TYPE_INVISIBLE},
        {"StartPoint", TYPE_START_POINT},
        {"Complete", TYPE_END_POINT},
        {"CompleteLine", TYPE_COMPLETE_LINE},
    };
    return lookup(name, table);
}

GAME_OBJECT_TYPE_2 getBonusType(const std::string& name) {
    static const std::pair<const char*, GAME_OBJECT_TYPE_2> table[] = {{"Mutagen", TYPE_MUTAGEN},
                                                                       {"Pizza", TYPE_PIZZA}};
    return lookup(name, table);
}

GAME_OBJECT_TYPE_2 getEnemyType(const std::string& name) {
    static const std::pair<const char*, GAME_OBJECT_TYPE_2> table[] = {
        {"FlyPoison", TYPE_FLY_POISON},
        {"DummyPanda", TYPE_DUMMY_PANDA},
        {"DragonSpike", TYPE_DRAGON_SPIKE},
        {"CrazyDog", TYPE_CRAZY_DOG},
        {"Spike", TYPE_SPIKE},
        {"FlameRoot", TYPE_FLAME_ROOT},
    };
    return lookup(name, table);
}

MOVE_DIRECTION getMoveDirection(const std::string& text) {
    if (text == "Left") return DIRECTION_LEFT;
    if (text == "Up") return DIRECTION_UP;
    if (text == "Down") return DIRECTION_DOWN;
    // A lower-case "left" fails the exact comparisons above and so ends up here as right.
    return DIRECTION_RIGHT;
}

}  // namespace kobrisk

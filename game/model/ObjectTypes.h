#pragma once
// Level-file kind names to object kinds. Comparisons are exact and case-sensitive; any other text
// is TYPE_EMPTY.

#include <string>

#include "model/GameTypes.h"

namespace kobrisk {

/// "Rock", "WeakRock", "Ground", "Tutorial", "Depth", "Invisible", "StartPoint", "Complete", "CompleteLine".
GAME_OBJECT_TYPE_2 getTerrainType(const std::string& name);
/// "Mutagen", "Pizza".
GAME_OBJECT_TYPE_2 getBonusType(const std::string& name);
/// "FlyPoison", "DummyPanda", "DragonSpike", "CrazyDog", "Spike", "FlameRoot".
GAME_OBJECT_TYPE_2 getEnemyType(const std::string& name);
/// "Left", "Up", "Down"; anything else (none included) is right.
MOVE_DIRECTION getMoveDirection(const std::string& text);

}  // namespace kobrisk

#pragma once
// Levels with bonuses, enemies and projectiles, played frame by frame on the map fixture.
//
// The skeletons are the generated ones (their animations have the lengths the timing tests rely
// on); the sprite frames are made in memory at the generated sizes. A "quiet" frame steps the
// physics three times, then updates the map's objects with the fixed step and runs the engine's
// frame — without the hero's own run or idle step, so he stays where a test puts him (the camera
// does not move either).

#include <string>
#include <vector>

#include "MapFixture.h"
#include "model/GameObject.h"

namespace kbtest {

/// The standard tiles plus every bonus and enemy kind:
/// m mutagen, p pizza, f fly (right), F fly ("Left"), P panda, d dog (awake-able), z dog without
/// "Amount", u dragon ("Up"), v dragon (down), s spike ("Down"), o flame root ("Down"), x flame root ("Up").
TmxBuilder objectTiles();

class ObjectsTest : public MapTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A level from rows per layer (top row first); "Terrain" always, the others when not empty.
    kobrisk::SimpleMap* level(const std::vector<std::string>& terrain, const std::vector<std::string>& bonus,
                              const std::vector<std::string>& enemy, const std::vector<std::string>& player);
    /// Physics, streaming, the objects' fixed-step updates and the engine's frame, without moving
    /// the hero.
    void quietFrame();
    void quietFrames(int n);
    /// The map's children of a kind, in child order.
    std::vector<kobrisk::GameObject*> objectsOf(kobrisk::GAME_OBJECT_TYPE_2 kind) const;
    kobrisk::GameObject* firstOf(kobrisk::GAME_OBJECT_TYPE_2 kind) const;
    template <typename T> T* first(kobrisk::GAME_OBJECT_TYPE_2 kind) const { return dynamic_cast<T*>(firstOf(kind)); }
    /// Takes the hero out of the way: gravity off, at rest, at a map-local point.
    void parkHero(const kb::Vec2& at);
    /// Effects played so far (sound switch on in these tests).
    size_t plays(const std::string& file) const;
};


}  // namespace kbtest

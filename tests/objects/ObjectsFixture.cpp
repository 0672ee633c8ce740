/*
 * Turns rows of text into a tile map, loads it through the map fixture and plays it in fixed
 * frames, so that tests can count frames exactly. Setup comes first, then a level is built and
 * started, and after that each quiet frame moves physics, map and engine on together. The lookups
 * read the map's current children, so their pointers last no longer than those objects unless a
 * test holds a reference. Sound and score are shared singletons, which setup and teardown bring
 * back to a known state.
 */
#include "ObjectsFixture.h"

#include "TestEnvironment.h"
#include "audio/SimpleAudioEngine.h"
#include "core/FileUtils.h"
#include "data/ConfigInfo.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsWorld.h"
#include "player/Player.h"
#include "scene/LevelScore.h"

namespace kbtest {

// The braces hold the kind, then text, integer and decimal properties. The spike carries a Timer
// and no Interval, since its reader takes the interval from there.
TmxBuilder objectTiles() {
    TmxBuilder b = standardTiles();
    b.tile('m', {"Mutagen", {}, {}, {}});
    b.tile('p', {"Pizza", {}, {}, {}});
    b.tile('f', {"FlyPoison", {}, {}, {{"Interval", 0.5f}}});
    b.tile('F', {"FlyPoison", {{"MoveDirection", "Left"}}, {}, {{"Interval", 0.5f}}});
    b.tile('P', {"DummyPanda", {}, {}, {}});
    b.tile('d', {"CrazyDog", {}, {{"Amount", 1}}, {{"Interval", 1.5f}, {"Timer", 2.0f}}});
    b.tile('z', {"CrazyDog", {}, {}, {{"Interval", 1.5f}, {"Timer", 2.0f}}});
    b.tile('u', {"DragonSpike", {{"MoveDirection", "Up"}}, {}, {{"Interval", 3.0f}}});
    b.tile('v', {"DragonSpike", {}, {}, {{"Interval", 3.0f}}});
    b.tile('s', {"Spike", {{"MoveDirection", "Down"}}, {}, {{"Timer", 2.9f}}});
    b.tile('o', {"FlameRoot", {{"MoveDirection", "Down"}}, {}, {{"Interval", 5.0f}}});
    b.tile('x', {"FlameRoot", {{"MoveDirection", "Up"}}, {}, {{"Interval", 5.0f}}});
    return b;
}

void ObjectsTest::SetUp() {
    auto& files = kb::FileUtils::getInstance();
    files.setAssetRoot(buildDir() + "/assets");
    files.setSearchPaths({"sd"});
    MapTest::SetUp();
    loadObjectFrames();
    kobrisk::ConfigInfo::getInstance()->setTurnOnSound(true);
    // Cleared last, so that plays() counts from zero in each test.
    kb::SimpleAudioEngine::getInstance()->useRecorder()->clear();
}

void ObjectsTest::TearDown() {
    MapTest::TearDown();
    // Points and health live in a singleton and would otherwise carry over into the next test.
    kobrisk::LevelScore::getInstance()->reset();
}

kobrisk::SimpleMap* ObjectsTest::level(const std::vector<std::string>& terrain, const std::vector<std::string>& bonus,
                                       const std::vector<std::string>& enemy, const std::vector<std::string>& player) {
    TmxBuilder b = objectTiles();
    b.layer("Terrain", terrain);
    if (!bonus.empty()) b.layer("Bonus", bonus);
    if (!enemy.empty()) b.layer("Enemy", enemy);
    if (!player.empty()) b.layer("Player", player);
    return load(b.write());
}

void ObjectsTest::quietFrame() {
    // Three steps of 1/180 s make one frame of 1/60 s. Physics goes first so that a contact
    // already acts in the object update of the same frame; the poison test counts on this.
    for (int i = 0; i < 3; ++i) world->step(1.0f / 180.0f);
    map->updateVisibleTerrainArea();  // platforms and death lines come in with the first one
    map->updateGameObjectFrame();
    director->mainLoop(kFrame);
}

void ObjectsTest::quietFrames(int n) {
    for (int i = 0; i < n; ++i) quietFrame();
}

std::vector<kobrisk::GameObject*> ObjectsTest::objectsOf(kobrisk::GAME_OBJECT_TYPE_2 kind) const {
    std::vector<kobrisk::GameObject*> found;
    // Without a level there is no map, and the answer is an empty list.
    if (!map) return found;
    for (kb::Node* child : map->getChildren())
        if (auto* o = dynamic_cast<kobrisk::GameObject*>(child); o && o->getObjectType() == kind) found.push_back(o);
    return found;
}

kobrisk::GameObject* ObjectsTest::firstOf(kobrisk::GAME_OBJECT_TYPE_2 kind) const {
    auto all = objectsOf(kind);
    return all.empty() ? nullptr : all.front();
}

void ObjectsTest::parkHero(const kb::Vec2& at) {
    kobrisk::Player* p = hero();
    ASSERT_NE(p, nullptr);
    p->setPosition(at);
    // Without gravity and speed, the physics steps leave him where he was put; a body that does
    // not exist yet is skipped.
    if (kb::PhysicsBody* body = p->getPhysicsBody()) {
        body->setGravityEnable(false);
        body->setVelocity(kb::Vec2::ZERO);
    }
}

size_t ObjectsTest::plays(const std::string& file) const {
    kb::AudioRecorder* recorder = kb::SimpleAudioEngine::getInstance()->getRecorder();
    return recorder ? recorder->countEffectPlays(file) : 0;
}

}  // namespace kbtest

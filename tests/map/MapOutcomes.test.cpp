/*
 * Checks how a level ends: that the host is told of one end only, and when a finish asks for the
 * rating. Each test calls the map's ending methods directly on a small flat level, then runs
 * frames so that the end sequence can reach the host.
 */
#include <gtest/gtest.h>

#include "MapFixture.h"
#include "core/UserDefault.h"
#include "scene/LevelScore.h"

namespace {

using kbtest::MapTest;
using namespace kobrisk;

class MapOutcomes : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        // These keys are kept outside the map, so a value stored by one test would otherwise
        // change the next.
        for (const char* key : {"levelshowrating", "donerating"}) kb::UserDefault::getInstance().deleteValueForKey(key);
        kbtest::TmxBuilder b = kbtest::standardTiles();
        b.layer("Terrain", {"..........", "GGGGGGGGGG"});
        b.layer("Player", {"..S.......", ".........."});
        b.platformRect(0, 0, 10, 1);
        load(b.write());
    }
};

// However the level ends, and whatever else happens after, the host hears of one end only.
TEST_F(MapOutcomes, TheHostHearsOfEachEndOfALevelOnce) {
    struct Case {
        const char* name;
        std::vector<void (SimpleMap::*)()> events;
        int gameOvers;
        size_t completions;
    };
    const Case cases[] = {
        {"a death", {&SimpleMap::playerDie}, 1, 0},
        {"two deaths", {&SimpleMap::playerDie, &SimpleMap::playerDie}, 1, 0},
        {"a death, then the finish", {&SimpleMap::playerDie, &SimpleMap::levelComplete}, 1, 0},
        {"the finish", {&SimpleMap::levelComplete}, 0, 1},
        {"the finish touched twice, then a death",
         {&SimpleMap::levelComplete, &SimpleMap::levelComplete, &SimpleMap::playerDie},
         0,
         1},
        {"the mentor's kick", {&SimpleMap::masterKick}, 1, 0},
        {"the kick, then a death", {&SimpleMap::masterKick, &SimpleMap::playerDie}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // No frame runs between the events, so the later ones arrive before the first end has
        // played out.
        for (auto event : c.events) (map->*event)();
        frames(300, false);
        EXPECT_EQ(host->gameOvers, c.gameOvers);
        EXPECT_EQ(host->completions.size(), c.completions);
        EXPECT_NE(map->getEndDialog(), nullptr);
        TearDown();
    }
}

// The rating prompt is asked for at the stored level only, and the next ask moves on.
TEST_F(MapOutcomes, TheFinishAsksForTheRatingAtTheStoredLevel) {
    LevelScore* score = LevelScore::getInstance();
    score->setCurrentLevel(3);
    map->levelComplete();
    frames(120, false);
    ASSERT_EQ(host->completions, std::vector<bool>{true});
    // The fallback 3 is returned for a missing key, so reading 20 proves that the finish stored a
    // new level.
    EXPECT_EQ(kb::UserDefault::getInstance().getIntegerForKey("levelshowrating", 3), 20);

    // Setting up again deletes the stored level, so level 4 is compared with the default and gets
    // no prompt.
    SetUp();
    score->setCurrentLevel(4);
    map->levelComplete();
    frames(120, false);
    EXPECT_EQ(host->completions, std::vector<bool>{false});
    // LevelScore is a shared instance and keeps its level after the test.
    score->setCurrentLevel(1);
}

}  // namespace

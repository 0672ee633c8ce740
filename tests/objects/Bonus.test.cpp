// Bonuses on a small level: bodies that wait for the physics world, eating, and coming back
// fresh after being streamed out.
#include <gtest/gtest.h>

#include "ObjectsFixture.h"
#include "model/PhysicsCategories.h"
#include "objects/Mutagen.h"
#include "objects/Pizza.h"
#include "physics/PhysicsBody.h"
#include "player/Player.h"
#include "scene/LevelScore.h"
#include "skeleton/SkeletonAnimation.h"

using namespace kobrisk;

namespace {

class BonusTest : public kbtest::ObjectsTest {
protected:
    /// Hero on the start cell (0, 1); a mutagen at (1, 4) and a pizza at (1, 6), on a ground row.
    void SetUp() override {
        ObjectsTest::SetUp();
        // Rows are listed from the top, so the last string is row 0, and the index of a character
        // is its column. The m at index 4 of the middle string is cell (1, 4), whose centre is x =
        // 4 * 32 + 16 = 144 and y = 32 + 16 = 48.
        level({"", "", "GGGGGGGGGG"}, {"", "    m p   ", ""}, {}, {"", " S        ", ""});
    }
};

}  // namespace

TEST_F(BonusTest, BodyWaitsForTheFirstFrameItMayBeMade) {
    auto* pizza = first<Pizza>(TYPE_PIZZA);
    ASSERT_NE(pizza, nullptr);
    EXPECT_EQ(pizza->getPosition(), kb::Vec2(6 * 32 + 16, 48));
    ASSERT_NE(pizza->getSkeleton(), nullptr);
    ASSERT_NE(pizza->getSkeleton()->getCurrent(0), nullptr);
    EXPECT_EQ(pizza->getSkeleton()->getCurrent(0)->getAnimationName(), "nomal");
    EXPECT_TRUE(pizza->getSkeleton()->getCurrent(0)->getLoop());
    EXPECT_EQ(pizza->getSkeleton()->getGlobalZOrder(), -44);

    director->mainLoop(kbtest::kFrame);
    director->mainLoop(kbtest::kFrame);
    EXPECT_EQ(pizza->getGameBody(), nullptr) << "not while the level has not started";

    // The flag is static and shared by all game objects. Setting it creates nothing by itself;
    // each waiting object sees it in its own next update.
    GameObject::physicBodyCreatable = true;
    EXPECT_EQ(pizza->getGameBody(), nullptr) << "not before its next frame";
    director->mainLoop(kbtest::kFrame);
    kb::PhysicsBody* body = pizza->getGameBody();
    ASSERT_NE(body, nullptr);
    // A fixed body with an empty collision mask: the hero can touch the bonus, but neither pushes
    // the other.
    EXPECT_FALSE(body->isDynamic());
    EXPECT_EQ(body->getCategoryBitmask(), CATEGORY_PIZZA);
    EXPECT_EQ(body->getContactTestBitmask(), 0x10001u);
    EXPECT_EQ(body->getCollisionBitmask(), 0u);
    director->mainLoop(kbtest::kFrame);
    // The pointer is compared, so a body built anew in each frame would fail even with the same
    // settings.
    EXPECT_EQ(pizza->getGameBody(), body) << "made once";

    auto* mutagen = first<Mutagen>(TYPE_MUTAGEN);
    ASSERT_NE(mutagen, nullptr);
    ASSERT_NE(mutagen->getGameBody(), nullptr);
    EXPECT_EQ(mutagen->getGameBody()->getCategoryBitmask(), CATEGORY_MUTAGEN);
}

TEST_F(BonusTest, BuiltAfterTheStartItHasItsBodyAtOnce) {
    // Set before the object is created, so there is no waiting: the body is there without a single
    // frame having run.
    GameObject::physicBodyCreatable = true;
    TILE_MAP_DATA data;
    data.type = TYPE_MUTAGEN;
    Mutagen* mutagen = Mutagen::create(data);
    ASSERT_NE(mutagen, nullptr);
    EXPECT_NE(mutagen->getGameBody(), nullptr);
}

TEST_F(BonusTest, HeroEatsAMutagenAndItLeavesAfterItsAnimation) {
    start();
    LevelScore* score = LevelScore::getInstance();
    score->setHeathPoint(2);
    quietFrame();  // bodies
    auto* mutagen = first<Mutagen>(TYPE_MUTAGEN);
    ASSERT_NE(mutagen, nullptr);
    // Eating takes the mutagen off the map. This reference keeps it alive for the checks after
    // that.
    kb::RefPtr<Mutagen> keep(mutagen);
    parkHero(mutagen->getPosition());
    quietFrame();
    EXPECT_EQ(score->getHeathPoint(), 4);
    // With an empty contact mask the hero, who is still standing on it, cannot eat it again while
    // the animation plays.
    EXPECT_EQ(mutagen->getGameBody()->getContactTestBitmask(), 0u);
    EXPECT_EQ(mutagen->getSkeleton()->getCurrent(0)->getAnimationName(), "bonus");
    EXPECT_EQ(plays("pizza_mutagen.mp3"), 1u);
    // At 60 frames a second these 19 and the frame of the bite make 0.33 s, just under 0.35. Four
    // more make 0.4 s and pass the end.
    quietFrames(19);
    EXPECT_NE(mutagen->getParent(), nullptr) << "still playing \"bonus\" (0.35 s)";
    quietFrames(4);
    EXPECT_EQ(mutagen->getParent(), nullptr);
    EXPECT_EQ(mutagen->getSkeleton()->getOpacity(), 0);
    EXPECT_EQ(score->getHeathPoint(), 4) << "eaten once";
}

TEST_F(BonusTest, APizzaEatenTwiceInOneStepPlaysItsAnimationOnce) {
    GameObject::physicBodyCreatable = true;
    quietFrame();
    auto* pizza = first<Pizza>(TYPE_PIZZA);
    ASSERT_NE(pizza, nullptr);
    int starts = 0;
    // Adds 1 for each start of "bonus" and 0 for other animations. It is set before the first hit
    // so that no start is missed.
    pizza->getSkeleton()->setStartListener([&](kb::TrackEntry* e) { starts += e->getAnimationName() == "bonus"; });
    pizza->beAttacked();
    quietFrames(5);
    pizza->beAttacked();
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(pizza->getIsDestroyed());
    // Five frames are about 0.083 s. A second hit that restarted the animation would put the time
    // back to 0.
    EXPECT_GT(pizza->getSkeleton()->getCurrent(0)->getTrackTime(), 0.05f) << "not restarted";
}

TEST_F(BonusTest, StreamedOutItComesBackFresh) {
    GameObject::physicBodyCreatable = true;
    quietFrame();
    auto* pizza = first<Pizza>(TYPE_PIZZA);
    ASSERT_NE(pizza, nullptr);
    // Copied while the pizza is still on the map, because saveInstaneState takes it off.
    CELL_COORDINATE spawn = pizza->getInitCoordinate();
    EXPECT_EQ(spawn, CELL_COORDINATE(1, 6));
    pizza->setPosition(500, 300);  // pushed off before the border met it
    pizza->saveInstaneState();     // what the border contact does
    EXPECT_TRUE(objectsOf(TYPE_PIZZA).empty());
    CELL* cell = map->getCell(spawn.row, spawn.column);
    // The record is filed under the spawn cell. By its position (500, 300) the pizza would belong
    // to row 9, column 15.
    ASSERT_EQ(cell->objects.size(), 1u);
    EXPECT_EQ(cell->objects.front().type, TYPE_PIZZA);
    // Builds a new pizza from the record. Nothing of the old one's position may carry over.
    map->prepareGameObjectOnMap(cell);
    auto* again = first<Pizza>(TYPE_PIZZA);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getPosition(), kb::Vec2(6 * 32 + 16, 48)) << "at its spawn cell";
    EXPECT_FALSE(again->getIsDestroyed());
    EXPECT_EQ(again->getSkeleton()->getCurrent(0)->getAnimationName(), "nomal");
    EXPECT_NE(again->getGameBody(), nullptr);
}

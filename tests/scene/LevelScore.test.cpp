/*
 * Checks the arithmetic of the score keeper without a scene: points, health limits, stars and
 * reset. Each fixture test gets its own keeper, not the shared instance, wired to a board that
 * only counts how often it is told of a change. The tests change the keeper, then compare its
 * values and, in places, those call counts. The last test leaves the board out.
 */
#include <gtest/gtest.h>

#include "scene/LevelScore.h"
#include "scene/ScoreBoard.h"

namespace {

using namespace kobrisk;

struct CountingBoard : ScoreBoard {
    int score = 0, health = 0, pandas = 0, kunai = 0;
    void changeScore() override { ++score; }
    void changeHeathPoint() override { ++health; }
    void changeNumberPandaKill() override { ++pandas; }
    void changeNumberKunai() override { ++kunai; }
};

class LevelScoreTest : public ::testing::Test {
protected:
    kb::RefPtr<LevelScore> keeper = LevelScore::create();
    kb::RefPtr<CountingBoard> board = kb::createAutoreleased<CountingBoard>();
    void SetUp() override { keeper->setScoreBoard(board.get()); }
};

TEST_F(LevelScoreTest, ScoresAddUpPerKind) {
    for (int i = 0; i < 3; ++i) keeper->insertAnObject(TYPE_PIZZA, 1);
    keeper->insertAnObject(TYPE_CRAZY_DOG, 1);
    keeper->insertAnObject(TYPE_MUTAGEN, 1);  // no points, still a record
    // Three pizzas at 3 points make 9, the dog adds 19 and the mutagen 0.
    EXPECT_EQ(keeper->getTotalScore(), 28);
    ASSERT_EQ(keeper->getItems().size(), 3u);
    // Equal objects share one record, and records keep the order of first insertion.
    EXPECT_EQ(keeper->getItems()[0]->count, 3);
    EXPECT_EQ(keeper->getItems()[2]->mark, 0);
    EXPECT_EQ(keeper->pointAnObject(TYPE_PIZZA), 3);
    // One call for each of the five insertions, even the one worth no points.
    EXPECT_EQ(board->score, 5);
}

TEST_F(LevelScoreTest, HealthStaysWithinZeroAndFive) {
    struct Case {
        int start, delta, expected;
    };
    for (auto c : {Case{4, 2, 5}, Case{1, -3, 0}, Case{5, -1, 4}, Case{0, -4, 0}}) {
        keeper->setHeathPoint(c.start);
        keeper->changeNumberBlood(c.delta);
        EXPECT_EQ(keeper->getHeathPoint(), c.expected) << c.start << " + " << c.delta;
    }
    // Four cases, four calls: setHeathPoint() does not tell the board, while changeNumberBlood()
    // does even when health stays at 0.
    EXPECT_EQ(board->health, 4);
}

TEST_F(LevelScoreTest, StarsFollowDummiesAndHealth) {
    struct Case {
        int total, killed, health, stars;
    };
    // With a dummy left standing, full health does not help: 1 of 2 gives one star. With all down,
    // health 5 gives three and less gives two. A level with no dummies counts as all down.
    for (auto c : {Case{2, 1, 5, 1}, Case{2, 2, 5, 3}, Case{2, 2, 4, 2}, Case{0, 0, 5, 3}, Case{0, 0, 3, 2}}) {
        // The dummy counts add up, so each case must start from zero.
        keeper->reset();
        keeper->changeNumberPanda(c.total);
        keeper->changeNumberPandaKill(c.killed);
        keeper->setHeathPoint(c.health);
        EXPECT_EQ(keeper->getStar(), c.stars) << c.total << "/" << c.killed << " health " << c.health;
    }
}

TEST_F(LevelScoreTest, ResetKeepsWorldLevelAndScoreBoard) {
    keeper->setCurrentWorld(2);
    keeper->setCurrentLevel(17);
    keeper->changeNumberKunai(10);
    keeper->insertAnObject(TYPE_FLY_POISON, 2);
    keeper->reset();
    EXPECT_EQ(keeper->getCurrentWorld(), 2);
    EXPECT_EQ(keeper->getCurrentLevel(), 17);
    EXPECT_EQ(keeper->getNumberKunai(), 0);
    EXPECT_EQ(keeper->getTotalScore(), 0);
    EXPECT_TRUE(keeper->getItems().empty());
    // Compared with the earlier count, since the calls before the reset were counted too.
    int before = board->kunai;
    keeper->changeNumberKunai(-1);
    EXPECT_EQ(board->kunai, before + 1);
}

TEST(LevelScore, NullScoreBoardIsSkipped) {
    kb::RefPtr<LevelScore> keeper = LevelScore::create();
    keeper->insertAnObject(TYPE_DRAGON_SPIKE, 1);
    keeper->changeNumberBlood(-2);
    EXPECT_EQ(keeper->getTotalScore(), 20);
    // A new keeper starts with health 5.
    EXPECT_EQ(keeper->getHeathPoint(), 3);
}

}  // namespace

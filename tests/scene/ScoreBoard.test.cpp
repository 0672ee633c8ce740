// The score board refreshes from the score keeper on every change it is told about.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "core/Director.h"
#include "render/Label.h"
#include "render/Sprite.h"
#include "scene/LevelScore.h"
#include "scene/ScoreBoard.h"

namespace {

using namespace kobrisk;

class ScoreBoardTest : public kbtest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        board = ScoreBoard::create();
        ASSERT_NE(board.get(), nullptr);
        kb::AutoreleasePool::getInstance().clear();  // `board` holds the only reference
    }
    int heartsShown() const {
        int n = 0;
        for (int i = 1; i <= 5; ++i)
            if (board->getHeart(i) && board->getHeart(i)->isVisible()) ++n;
        return n;
    }
    kb::RefPtr<ScoreBoard> board;
};

TEST_F(ScoreBoardTest, HeartsFollowHealth) {
    LevelScore* score = LevelScore::getInstance();
    for (int i = 1; i <= 5; ++i) ASSERT_NE(board->getHeart(i), nullptr);
    EXPECT_EQ(heartsShown(), 5);
    score->changeNumberBlood(-2);
    EXPECT_EQ(heartsShown(), 3);
    EXPECT_TRUE(board->getHeart(3)->isVisible());
    EXPECT_FALSE(board->getHeart(4)->isVisible());
    score->changeNumberBlood(-7);
    EXPECT_EQ(heartsShown(), 0);
    score->changeNumberBlood(+2);
    EXPECT_EQ(heartsShown(), 2);
    // Hearts stand side by side, one heart's width apart.
    const float w = board->getHeart(1)->getBoundingBox().size.width;
    EXPECT_FLOAT_EQ(board->getHeart(2)->getPositionX() - board->getHeart(1)->getPositionX(), w);
}

TEST_F(ScoreBoardTest, LabelsShowWholeNumbers) {
    LevelScore* score = LevelScore::getInstance();
    EXPECT_EQ(board->getScoreLabel()->getString(), "0");
    EXPECT_EQ(board->getPandaLabel()->getString(), "0/0");
    // A level without training dummies shows no dummy counter (its star is still given).
    EXPECT_FALSE(board->getPandaLabel()->isVisible());
    ASSERT_NE(board->getPandaIcon(), nullptr);
    EXPECT_FALSE(board->getPandaIcon()->isVisible());
    for (int i = 0; i < 3; ++i) score->insertAnObject(TYPE_PIZZA, 1);
    score->insertAnObject(TYPE_CRAZY_DOG, 1);
    EXPECT_EQ(board->getScoreLabel()->getString(), "28");
    score->changeNumberPanda(2);
    score->changeNumberPandaKill(1);
    EXPECT_EQ(board->getPandaLabel()->getString(), "1/2");
    EXPECT_TRUE(board->getPandaLabel()->isVisible());
    EXPECT_TRUE(board->getPandaIcon()->isVisible());
    score->changeNumberKunai(7);
    EXPECT_EQ(board->getKunaiLabel()->getString(), "7");
    score->changeNumberKunai(-1);
    EXPECT_EQ(board->getKunaiLabel()->getString(), "6");
}

TEST_F(ScoreBoardTest, AGoneBoardIsNoLongerTold) {
    LevelScore* score = LevelScore::getInstance();
    EXPECT_EQ(score->getScoreBoard(), board.get());
    board = nullptr;  // the last reference: the board is destroyed
    EXPECT_EQ(score->getScoreBoard(), nullptr);
    score->changeNumberBlood(-1);  // must not reach freed memory
    score->reset();
}

}  // namespace

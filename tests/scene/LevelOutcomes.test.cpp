// How a level ends, seen from the scene: death on the ground and in the air, the death counter,
// the finish with its dialogs and the rating rule, and where the next-level button leads.
#include <gtest/gtest.h>

#include <climits>

#include "SceneFixture.h"
#include "core/Director.h"
#include "core/UserDefault.h"
#include "data/DataManager.h"
#include "data/LevelInfo.h"
#include "data/WorldInfo.h"
#include "dialogs/GameCompleteDialogv2.h"
#include "events/NotificationCenter.h"
#include "map/SimpleMap.h"
#include "player/Player.h"
#include "scene/GameScene.h"
#include "scene/LevelScore.h"

namespace {

using namespace kobrisk;
using kbtest::SceneTest;

// Death on the ground: startPlaying() with its default 30 frames lets the hero land and run first,
// and the status check proves it. Without that the death would count as one in the air.
TEST_F(SceneTest, DyingOnTheGroundOpensTheGameOverAtOnce) {
    GameScene* scene = startLevel();
    startPlaying();
    ASSERT_EQ(scene->getMap()->getPlayer()->getPlayerStatus(), STATUS_RUNNING);
    // Five is full health, so −5 leaves 0, and the next single step has to notice it.
    LevelScore::getInstance()->changeNumberBlood(-5);
    step();
    EXPECT_TRUE(scene->getMap()->getIsLevelOver());
    EXPECT_FALSE(scene->getMap()->getPlayer()->isVisible());
    step();
    EXPECT_EQ(dialog(), "GameOverDialog");
    // Back does nothing over the game-over dialog.
    input.back();
    EXPECT_EQ(scene->getGameState(), GameScene::kStatePlaying);
    EXPECT_EQ(dialog(), "GameOverDialog");
}

TEST_F(SceneTest, FallingIntoADeathZoneDropsOutOfTheScreenFirst) {
    GameScene* scene = startLevel("pit.tmx");
    startPlaying(1);
    const int toDeath = stepUntil([&] { return scene->getMap()->getIsLevelOver(); }, 600);
    // stepUntil() returns its limit when the condition never came true, so a result below the
    // limit is the proof that it did.
    ASSERT_LT(toDeath, 600);
    EXPECT_TRUE(scene->getMap()->getPlayer()->isVisible());
    const int toDialog = stepUntil([&] { return dialog() == "GameOverDialog"; }, 200);
    // The count starts on the frame the level is over. About 60 frames of 1/60 s make one second
    // of falling, and the range leaves a frame or two for rounding.
    EXPECT_GE(toDialog, 59);
    EXPECT_LE(toDialog, 62);
}

TEST_F(SceneTest, StandingStillTooLongGetsTheHeroKickedOut) {
    GameScene* scene = startLevel();
    startPlaying(5);
    // The button stays pressed for the rest of the test, so the hero never moves on by himself.
    // 180 frames are 3 s.
    input.stopPress(scene);
    const int frames = stepUntil([&] { return dialog() == "GameOverDialog"; }, 900);
    ASSERT_LT(frames, 900);
    EXPECT_GT(frames, 180) << "the mentor waits a few seconds first";
    EXPECT_TRUE(scene->getMap()->getIsLevelOver());
    EXPECT_FALSE(scene->getMap()->getPlayer()->isVisible());
    // The kick ends the level without taking health, unlike the deaths caused by
    // changeNumberBlood(-5).
    EXPECT_EQ(LevelScore::getInstance()->getHeathPoint(), 5);
}

TEST_F(SceneTest, DeathCounterCyclesThroughThree) {
    std::vector<int> seen;
    startLevel();
    for (int death = 0; death < 5; ++death) {
        startPlaying(5);
        LevelScore::getInstance()->changeNumberBlood(-5);
        ASSERT_LT(stepUntil([&] { return dialog() == "GameOverDialog"; }, 30), 30);
        // Read once the dialog is up, when the death has been counted. The default −1 would show a
        // key that was never stored.
        seen.push_back(kb::UserDefault::getInstance().getIntegerForKey("DIE_COUNT_KEY", -1));
        ASSERT_TRUE(input.pressDialogButton(game(), ACTION_RETRY));
        // The retry replaces the scene, so game() is asked again here instead of keeping the
        // pointer from startLevel().
        step();
        ASSERT_NE(game(), nullptr);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1, 2}));

    // A settings file edited to the largest integer starts the count again.
    kb::UserDefault::getInstance().setIntegerForKey("DIE_COUNT_KEY", INT_MAX);
    startPlaying(5);
    LevelScore::getInstance()->changeNumberBlood(-5);
    ASSERT_LT(stepUntil([&] { return dialog() == "GameOverDialog"; }, 30), 30);
    // INT_MAX leaves 1 when divided by 3, so a bare modulo count would go on to 2. The expected 0
    // means that a value out of range starts over, without the overflow of adding 1 to it.
    EXPECT_EQ(kb::UserDefault::getInstance().getIntegerForKey("DIE_COUNT_KEY", -1), 0);
}

TEST_F(SceneTest, FinishingStoresProgressAndShowsTheCompleteDialog) {
    GameScene* scene = startLevel("flat.tmx", 1);
    startPlaying(1);
    ASSERT_LT(stepUntil([&] { return scene->getMap()->getIsLevelOver(); }, 900), 900);
    // The level is over after a death too; only this flag tells a finish from it.
    EXPECT_TRUE(scene->getIsComplete());
    // 0.2 s are 12 frames of 1/60 s; the thirteenth gets past rounding.
    step(13);  // progress is stored 0.2 s after the finish
    LevelInfo* level = DataManager::getInstance()->getLevelInfoByID(1);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getStar(), 3);
    EXPECT_TRUE(DataManager::getInstance()->getLevelInfoByID(2)->getUnlocked());
    // The order matters: the stars and the unlocked level are stored while the dialog is still to
    // come.
    EXPECT_NE(dialog(), "GameCompleteDialogv2");
    ASSERT_LT(stepUntil([&] { return dialog() == "GameCompleteDialogv2"; }, 90), 90);
    input.back();  // Back does not close the level-complete dialog
    EXPECT_EQ(dialog(), "GameCompleteDialogv2");
    EXPECT_EQ(scene->getGameState(), GameScene::kStatePlaying);
    // Touches on the level are dropped after the finish line.
    const int kunai = LevelScore::getInstance()->getNumberKunai();
    input.throwKunai(scene);
    EXPECT_EQ(LevelScore::getInstance()->getNumberKunai(), kunai);
}

TEST_F(SceneTest, TheRatingDialogComesOnceAtLevelThree) {
    // Both rounds finish the same level. The first raises the stored threshold from 3 to 20, so in
    // the second level 3 lies below it.
    for (int round = 0; round < 2; ++round) {
        GameScene* scene = startLevel("flat.tmx", 3);
        startPlaying(1);
        ASSERT_LT(stepUntil([&] { return dialog() == "GameCompleteDialogv2" || dialog() == "RatingDialog"; }, 1200),
                  1200);
        // The complete dialog is the map's end dialog in both rounds, even while dialog() names
        // the rating dialog. Its ad flag is off in the round that asks for a rating.
        auto* complete = dynamic_cast<GameCompleteDialogv2*>(scene->getMap()->getEndDialog());
        ASSERT_NE(complete, nullptr);
        if (round == 0) {
            EXPECT_EQ(dialog(), "RatingDialog");
            EXPECT_FALSE(complete->getShowInterstitialAd());
            EXPECT_EQ(kb::UserDefault::getInstance().getIntegerForKey("levelshowrating", 3), 20);
        } else {
            EXPECT_EQ(dialog(), "GameCompleteDialogv2");
            EXPECT_TRUE(complete->getShowInterstitialAd());
        }
        // Drops the running scene before the next round builds its own; the stored settings have
        // to outlive this.
        kb::Director::getInstance()->reset();
    }
}

TEST_F(SceneTest, NoRatingOnceRated) {
    kb::UserDefault::getInstance().setBoolForKey("donerating", true);
    GameScene* scene = startLevel("flat.tmx", 3);
    startPlaying(1);
    ASSERT_LT(stepUntil([&] { return dialog() == "GameCompleteDialogv2"; }, 1200), 1200);
    (void)scene;
    // The threshold stays at 3, as no rating dialog came up to raise it.
    EXPECT_EQ(kb::UserDefault::getInstance().getIntegerForKey("levelshowrating", 3), 3);
}

// One press of the next-level button: the finished level, the lock of world 2 and the expected
// route. For level 45 the type and value are not checked.
struct NextCase {
    int level;  // 45: the end-of-chapter pages instead of a route
    bool nextWorldUnlocked;
    LOADING_TYPE type;
    int value;
};

class NextLevelTest : public SceneTest, public ::testing::WithParamInterface<NextCase> {};

TEST_P(NextLevelTest, TheNextButtonLeadsOnByTheWorldRule) {
    const NextCase& c = GetParam();
    DataManager* data = DataManager::getInstance();
    WorldInfo* world2 = data->getWorldInfoByID(2);
    ASSERT_NE(world2, nullptr);
    const bool saved = world2->getUnlocked();
    world2->setUnlocked(c.nextWorldUnlocked);
    LevelScore* score = LevelScore::getInstance();
    // A world has 15 levels: level 15 gives 14 / 15 + 1 = 1, level 16 gives 2 and level 45 gives
    // 3.
    score->setCurrentWorld((c.level - 1) / 15 + 1);
    startLevel("flat.tmx", c.level);
    // Posted directly in place of a button press. No step follows, so the route must be recorded
    // during the call.
    kb::NotificationCenter::getInstance()->postNotification("SHOW_CONFIRM_DIALOG_GAME_SCENE_MESSAGE");
    // World 2 belongs to the shared DataManager. It is put back before the first check, because a
    // failed ASSERT leaves the test at once.
    world2->setUnlocked(saved);
    if (c.level == 45) {
        EXPECT_TRUE(routes.empty());
        EXPECT_EQ(dialog(), "TheEndDialog");
        return;
    }
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0].type, c.type);
    EXPECT_EQ(routes[0].value, c.value);
    if (c.type == LOADING_GAME) {
        EXPECT_EQ(score->getCurrentLevel(), c.value);
        EXPECT_EQ(score->getCurrentWorld(), (c.value - 1) / 15 + 1);
        // The clear flag is set only when the route crosses into another world: true for 15 to 16,
        // false for 4 to 5.
        EXPECT_EQ(routes[0].clear, c.level % 15 == 0);
    }
}

// Level 4 leads on although world 2 is locked, so the lock counts only at the end of a world,
// where level 15 goes to the stage selection instead.
INSTANTIATE_TEST_SUITE_P(
    Levels, NextLevelTest,
    ::testing::Values(NextCase{4, false, LOADING_GAME, 5}, NextCase{15, false, LOADING_STAGE_SELECTION, 15},
                      NextCase{15, true, LOADING_GAME, 16}, NextCase{45, true, LOADING_STAGE_SELECTION, 0}),
    [](const auto& test) {
        // Level 15 appears twice, so the lock state is needed to keep the test names unique.
        return "level" + std::to_string(test.param.level) + (test.param.nextWorldUnlocked ? "Open" : "Locked");
    });

}  // namespace

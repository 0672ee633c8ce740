// The campaign driver in this process, on the two ways out of a level that do not lead straight
// to the next one: the end of a world whose next world is still locked (back to the stage
// selection), and the last level (the end-of-chapter pages and the main menu). Whichever way a
// level is reached, it starts from a fresh score keeper and its stored score is its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Campaign.h"
#include "TestEnvironment.h"
#include "core/FileUtils.h"
#include "core/Ref.h"
#include "data/ConfigInfo.h"
#include "data/DataManager.h"
#include "data/LevelInfo.h"
#include "data/WorldConfigInfo.h"
#include "data/WorldInfo.h"
#include "loading/SkeletonPool.h"
#include "menus/LevelLayer.h"
#include "menus/PageView.h"
#include "scene/GameScene.h"
#include "scene/LevelScore.h"
#include "services/AchievementManager.h"

namespace {

using kobrisk::CampaignDriver;
using kobrisk::CampaignLevel;
using kobrisk::DataManager;
using kobrisk::LevelScore;

constexpr int kFramesPerLevel = 30000;

std::vector<kobrisk::SimCommand> solution(int level) {
    std::vector<std::vector<kobrisk::SimCommand>> scripts;
    std::string error;
    EXPECT_TRUE(
        kobrisk::readCampaignScripts(kbtest::sourceDir() + "/assets/levels/solutions", level, level, scripts, error))
        << error;
    return scripts.empty() ? std::vector<kobrisk::SimCommand>() : scripts[0];
}

class CampaignDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::string(KOBRISK_DEFAULT_ASSET_DIR) + "/sd/Mainmenu.plist"))
            GTEST_SKIP() << "no generated assets (build the assets target)";
        previousWritable = kb::FileUtils::getInstance().getWritablePath();
        dataDir = kbtest::makeTempDir("kobrisk-campaign-driver");
        driver = std::make_unique<CampaignDriver>("", dataDir, std::cerr);
        ASSERT_TRUE(driver->launch());
    }
    void TearDown() override {
        if (!driver) return;
        driver.reset();
        kb::AutoreleasePool::getInstance().clear();
        kobrisk::ConfigInfo::destroyInstance();
        DataManager::destroyInstance();
        kobrisk::WorldConfigInfo::destroyInstance();
        kobrisk::AchievementManager::destroyInstance();
        kobrisk::SkeletonPool::getInstance()->purgePool();
        kb::AutoreleasePool::getInstance().clear();
        kb::FileUtils::getInstance().setWritablePath(previousWritable);
    }

    /// Progress as a player who got this far left it: levels up to `highest` open with `stars`
    /// each (the highest itself not yet played), the worlds up to `worlds` open.
    static void setProgress(int highest, int stars, int worlds) {
        for (const auto& level : DataManager::getInstance()->getLevelInfoList()) {
            level->setUnlocked(level->getLevelId() <= highest);
            level->setStar(level->getLevelId() < highest ? stars : 0);
            level->updateInfo();
        }
        for (const auto& world : DataManager::getInstance()->getWorldInfoList()) {
            world->setUnlocked(world->getWorldId() <= worlds);
            world->updateInfo();
        }
    }

    /// At frame 0 of a level: the keeper holds that level alone, untouched.
    static void expectFreshKeeper(int level) {
        LevelScore* score = LevelScore::getInstance();
        EXPECT_EQ(score->getCurrentLevel(), level);
        EXPECT_EQ(score->getTotalScore(), 0);
        EXPECT_EQ(score->getHeathPoint(), LevelScore::kMaxHealth);
        EXPECT_EQ(score->getNumberPandaKill(), 0);
        EXPECT_TRUE(score->getItems().empty());
        EXPECT_EQ(score->getNumberKunai(),
                  kobrisk::WorldConfigInfo::getInstance()->getKunaiNumberForLevel(score->getCurrentWorld(), level));
    }

    CampaignLevel play(int level) {
        CampaignLevel r = driver->playLevel(level, solution(level), kFramesPerLevel);
        EXPECT_EQ(r.outcome, "complete") << "level " << level << " in " << r.frames << " frames";
        return r;
    }

    std::unique_ptr<CampaignDriver> driver;
    std::string dataDir;
    std::string previousWritable;
};

TEST_F(CampaignDriverTest, AfterAWorldWhoseNextWorldIsLockedTheNextStageStartsFresh) {
    // Fourteen one-star stages: whatever level 15 earns, world 2 needs 27 and stays locked.
    setProgress(15, 1, 1);
    ASSERT_TRUE(driver->goToLevel(15));
    expectFreshKeeper(15);
    const CampaignLevel first = play(15);
    ASSERT_LT(14 + first.stars, 27);

    // Next leads back to the stage selection of world 1; the player picks the stage again.
    ASSERT_TRUE(driver->pressNext());
    ASSERT_TRUE(driver->stepUntil([] { return CampaignDriver::describeScreen() == "the stage selection"; }, 600))
        << CampaignDriver::describeScreen();
    ASSERT_TRUE(driver->goToLevel(15));
    expectFreshKeeper(15);
    const CampaignLevel again = play(15);
    EXPECT_EQ(again.score, first.score);
    EXPECT_EQ(again.stars, first.stars);
    EXPECT_EQ(again.kunai, first.kunai);
    EXPECT_EQ(DataManager::getInstance()->getLevelInfoByID(15)->getMaxScore(), first.score)
        << "the stored best is the level's own score";
}

TEST_F(CampaignDriverTest, AfterTheLastLevelAStageChosenFromTheMenuStartsFresh) {
    setProgress(45, 3, 3);
    ASSERT_TRUE(driver->goToLevel(45));
    expectFreshKeeper(45);
    const CampaignLevel first = play(45);
    ASSERT_TRUE(driver->pressNext());
    ASSERT_TRUE(driver->finishChapter());

    // From the main menu: Play, the selection opens on the first page ((45 + 1) / 15 is past the
    // last page), the arrows turn to world 3, stage 45 again.
    ASSERT_TRUE(driver->goToLevel(45));
    expectFreshKeeper(45);
    const CampaignLevel again = play(45);
    EXPECT_EQ(again.score, first.score);
    EXPECT_EQ(again.stars, first.stars);
    EXPECT_EQ(again.health, first.health);
    EXPECT_EQ(DataManager::getInstance()->getLevelInfoByID(45)->getMaxScore(), first.score)
        << "the stored best is the level's own score";
}

}  // namespace

/*
 * Runs the achievement manager against a recording platform bridge and compares three places: its
 * values in memory, the calls that reach the bridge, and the stored settings. The manager takes
 * its starting values from the settings when it is built, so a test that needs earlier progress
 * writes it first and then relaunches. One-shot titles go to the service at the moment of
 * unlocking, while counted titles gather a delta that onEndGame() reports. In both cases the
 * settings change only once the service has accepted.
 */
#include "services/AchievementManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RecordingBridge.h"
#include "TestEnvironment.h"
#include "core/FileUtils.h"
#include "core/UserDefault.h"

namespace {

using kb::PlatformValue;
using kobrisk::AchievementManager;
namespace title = kobrisk::achievement;

constexpr const char* kGames = "com/velmora/kobrisk/MGoogleGameServiceHelper";
// JNI descriptors: a String in and a boolean out, here, and a String plus an int in the next one.
// The boolean is the service's answer, which decides whether the manager stores the progress.
constexpr const char* kUnlock = "(Ljava/lang/String;)Z";
constexpr const char* kIncrement = "(Ljava/lang/String;I)Z";

// GoogleTest builds a new fixture object for each test, so the bridge starts with no recorded
// calls and no provided methods. Until serviceAccepts() runs, the service counts as missing.
class Achievements : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters: the path must point at the temporary directory before reload() reads
        // the settings, and the old manager must go so that the next getInstance() starts from
        // those settings.
        kb::FileUtils::getInstance().setWritablePath(kbtest::makeTempDir("kobrisk-achievements"));
        kb::UserDefault::getInstance().reload();
        AchievementManager::destroyInstance();
    }
    void TearDown() override { AchievementManager::destroyInstance(); }

    /// A new launch: the manager is built again from the stored settings.
    AchievementManager* relaunch() {
        // Increments that were not reported are dropped here, as when a process ends. The settings
        // object stays loaded, so a test that wants to see the file itself calls reload() first.
        // Manager pointers taken earlier must not be used afterwards.
        AchievementManager::destroyInstance();
        return AchievementManager::getInstance();
    }
    // Sets the boolean the service returns for each kind of call. A later call replaces the
    // earlier answers, which lets a test turn a refusing service into an accepting one.
    void serviceAccepts(bool unlocks, bool increments) {
        bridge->provide(kGames, "unlockAchievement", kUnlock, unlocks);
        bridge->provide(kGames, "incrementAchievement", kIncrement, increments);
    }

    std::shared_ptr<kbtest::RecordingBridge> bridge = std::make_shared<kbtest::RecordingBridge>();
    // Declared after the bridge because members are built in order: the bridge has to exist before
    // it is installed, and it is uninstalled before the fixture lets go of it.
    kb::ScopedPlatformBridge installed{bridge};
    kb::UserDefault& settings = kb::UserDefault::getInstance();
};

TEST_F(Achievements, TitlesIdsAndTargets) {
    auto* manager = AchievementManager::getInstance();
    EXPECT_EQ(manager, AchievementManager::getInstance());
    EXPECT_EQ(
        manager->getNonIncrementalAchievementTitleList(),
        (std::vector<std::string>{"Classroom Master", "Famous Person", "Mr.Jump", "Pandas Must Die", "Stomp Killer"}));
    EXPECT_EQ(manager->getIncrementalAchievementTitleList(),
              (std::vector<std::string>{"Dragon Knight", "Eat Like A Pig", "Flies Must Die", "Hammer", "Mutamen",
                                        "Super Star"}));
    // The set drops duplicates, so 5 one-shot and 6 counted titles give 11 entries only if no two
    // share an id. An empty id from a failed lookup would break the length check below.
    std::set<std::string> ids;
    for (const auto& t : manager->getNonIncrementalAchievementTitleList()) {
        ids.insert(manager->getNonIncrementalAchievementIDByTitle(t));
        // A title belongs to one kind only: the other kind's lookup answers with an empty string,
        // and a one-shot has the target 0.
        EXPECT_EQ(manager->getIncrementalAchievementIDByTitle(t), "");
        EXPECT_EQ(manager->getTargetValueOfAchievement(t), 0);
    }
    for (const auto& t : manager->getIncrementalAchievementTitleList()) {
        ids.insert(manager->getIncrementalAchievementIDByTitle(t));
        EXPECT_EQ(manager->getNonIncrementalAchievementIDByTitle(t), "");
    }
    EXPECT_EQ(ids.size(), 11u);
    for (const auto& id : ids) EXPECT_EQ(id.size(), 18u) << id;

    struct {
        const char* title;
        int target;
    } targets[] = {{title::DRAGON_KNIGHT, 10}, {title::SUPER_STAR, 135}, {title::FLIES_MUST_DIE, 60},
                   {title::HAMMER, 30},        {title::MUTAMEN, 100},    {title::EAT_LIKE_A_PIG, 1000},
                   {"No Such Title", 0}};
    for (const auto& t : targets) EXPECT_EQ(manager->getTargetValueOfAchievement(t.title), t.target) << t.title;

    // With a count of 0 and a target of 0, a bare "count >= target" would report this title as
    // accomplished, so the manager has to answer false for titles that do not count.
    EXPECT_EQ(manager->getTargetValueOfAchievement(title::FAMOUS_PERSON), 0);
    EXPECT_FALSE(manager->isAchievementAccomplished(title::FAMOUS_PERSON));
    EXPECT_FALSE(manager->isAchievementUnlocked("No Such Title"));
    EXPECT_EQ(manager->getNonIncrementalAchievementIDByTitle("No Such Title"), "");
}

TEST_F(Achievements, FirstJumpUnlocksMrJumpOnceAndItSurvivesALaunch) {
    serviceAccepts(true, true);
    auto* manager = AchievementManager::getInstance();
    for (int jump = 0; jump < 3; ++jump) manager->unlockAchievement(title::MR_JUMP);

    auto calls = bridge->callsOf("unlockAchievement");
    // The first jump is accepted and marks the title unlocked; the other two stop before the
    // bridge.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args,
              std::vector<PlatformValue>{manager->getNonIncrementalAchievementIDByTitle(title::MR_JUMP)});
    EXPECT_TRUE(manager->isAchievementUnlocked(title::MR_JUMP));
    EXPECT_FALSE(manager->isAchievementUnlocked(title::STOMP_KILLER));

    kb::UserDefault::getInstance().reload();  // read back what reached the file
    EXPECT_TRUE(settings.getBoolForKey("Mr.Jump", false));
    manager = relaunch();
    EXPECT_TRUE(manager->isAchievementUnlocked(title::MR_JUMP));
    manager->unlockAchievement(title::MR_JUMP);
    // The recorded calls were not cleared, so a total still at 1 shows that the relaunched manager
    // sent nothing.
    EXPECT_EQ(bridge->callsOf("unlockAchievement").size(), 1u);
}

TEST_F(Achievements, UnlockThatTheServiceDidNotTakeIsTriedAgain) {
    // Java side missing, then present but refusing: locked either way, every jump tries again.
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "service refuses" : "service missing");
        if (present) serviceAccepts(false, false);
        // Cleared in each pass, so the 3 below counts this pass's attempts alone. An attempt is
        // recorded even when no method is provided.
        bridge->clearCalls();
        auto* manager = relaunch();
        for (int jump = 0; jump < 3; ++jump) manager->unlockAchievement(title::MR_JUMP);
        EXPECT_EQ(bridge->callsOf("unlockAchievement").size(), 3u);
        EXPECT_FALSE(manager->isAchievementUnlocked(title::MR_JUMP));
        // Checks for the key itself, since a stored false would also read as locked.
        EXPECT_FALSE(settings.hasKey("Mr.Jump"));
    }
}

TEST_F(Achievements, DragonKnightAtNineWithTwoKills) {
    settings.setIntegerForKey("Dragon Knight", 9);
    serviceAccepts(true, true);
    auto* manager = relaunch();
    EXPECT_EQ(manager->getCurrentValueOfAchievement(title::DRAGON_KNIGHT), 9);
    EXPECT_FALSE(manager->isAchievementAccomplished(title::DRAGON_KNIGHT));

    manager->incrementAchievement(title::DRAGON_KNIGHT);
    EXPECT_TRUE(manager->isAchievementAccomplished(title::DRAGON_KNIGHT));
    // The count went from 9 to 10 with the first kill and 10 is the target, so this second kill
    // adds nothing.
    manager->incrementAchievement(title::DRAGON_KNIGHT);
    EXPECT_EQ(manager->getCurrentValueOfAchievement(title::DRAGON_KNIGHT), 10);

    manager->onEndGame();
    auto calls = bridge->callsOf("incrementAchievement");
    ASSERT_EQ(calls.size(), 1u);
    // The service gets the delta since the last accepted report, 10 - 9 = 1, not the total of 10.
    EXPECT_EQ(calls[0].args, (std::vector<PlatformValue>{
                                 manager->getIncrementalAchievementIDByTitle(title::DRAGON_KNIGHT), int32_t{1}}));
    EXPECT_EQ(settings.getIntegerForKey("Dragon Knight"), 10);
    EXPECT_TRUE(relaunch()->isAchievementAccomplished(title::DRAGON_KNIGHT));
}

TEST_F(Achievements, SuperStarPassesItsTargetByOneCallsAmountAtMost) {
    settings.setIntegerForKey("Super Star", 133);
    auto* manager = relaunch();
    manager->incrementAchievement(title::SUPER_STAR, 3);
    // The target is checked before adding and the sum is not cut: 133 is below 135, so all 3 are
    // added and give 136. The next call finds the target reached and adds nothing.
    EXPECT_EQ(manager->getCurrentValueOfAchievement(title::SUPER_STAR), 136);
    EXPECT_TRUE(manager->isAchievementAccomplished(title::SUPER_STAR));
    manager->incrementAchievement(title::SUPER_STAR, 2);
    EXPECT_EQ(manager->getCurrentValueOfAchievement(title::SUPER_STAR), 136);

    // Titles without a counting entry are ignored, one-shots included.
    manager->incrementAchievement(title::MR_JUMP, 5);
    EXPECT_EQ(manager->getCurrentValueOfAchievement(title::MR_JUMP), 0);
    EXPECT_FALSE(manager->isAchievementAccomplished(title::MR_JUMP));
}

TEST_F(Achievements, AMisspeltTitleReachesTheUnknownTitleHandlerAndEveryNamedOneIsKnown) {
    serviceAccepts(true, true);
    std::vector<std::string> unknown;
    // The handler is shared by the whole class and this one refers to a local vector, so the
    // previous handler must be put back before the test ends.
    auto previous = AchievementManager::setUnknownTitleHandler([&](const std::string& t) { unknown.push_back(t); });
    auto* manager = relaunch();
    for (const char* known : {title::FAMOUS_PERSON, title::MR_JUMP, title::STOMP_KILLER, title::CLASSROOM_MASTER,
                              title::PANDAS_MUST_DIE, title::DRAGON_KNIGHT, title::SUPER_STAR, title::FLIES_MUST_DIE,
                              title::HAMMER, title::MUTAMEN, title::EAT_LIKE_A_PIG}) {
        // Both calls are made for both kinds: a known title used with the wrong call is ignored
        // without being reported as unknown.
        manager->unlockAchievement(known);
        manager->incrementAchievement(known);
    }
    EXPECT_EQ(unknown, std::vector<std::string>{});

    manager->unlockAchievement("Mr Jump");
    manager->incrementAchievement("Hammers", 3);
    manager->incrementAchievement("No Such Title");
    AchievementManager::setUnknownTitleHandler(previous);
    EXPECT_EQ(unknown, (std::vector<std::string>{"Mr Jump", "Hammers", "No Such Title"}));
    EXPECT_EQ(manager->getCurrentValueOfAchievement("Hammers"), 0);
}

TEST_F(Achievements, EndGameWithoutProgressLogsEveryTitleAndCallsNothing) {
    settings.setIntegerForKey("Hammer", 4);
    serviceAccepts(true, true);
    auto* manager = relaunch();
    kbtest::LogCapture log;
    manager->onEndGame();
    EXPECT_EQ(bridge->callCount(), 0u);
    // One line for each of the 6 counted titles, even with a delta of 0. Such a delta is logged
    // but not sent, although the service would have accepted it.
    EXPECT_EQ(log.count(" Achievement title: "), 6u);
    EXPECT_TRUE(log.contains(" Achievement title: Hammer, value: 4, delta: 0"));
    EXPECT_TRUE(log.contains(" Achievement title: Eat Like A Pig, value: 0, delta: 0"));
}

TEST_F(Achievements, ProgressTheServiceRefusedIsSentAgainAtTheNextReport) {
    settings.setIntegerForKey("Eat Like A Pig", 100);
    serviceAccepts(true, false);
    auto* manager = relaunch();
    for (int pizza = 0; pizza < 5; ++pizza) manager->incrementAchievement(title::EAT_LIKE_A_PIG);
    manager->incrementAchievement(title::MUTAMEN, 2);
    manager->onEndGame();
    // The refused report leaves the stored 100 alone, while memory holds 105 with a delta of 5
    // still to be sent.
    EXPECT_EQ(settings.getIntegerForKey("Eat Like A Pig"), 100);
    EXPECT_FALSE(settings.hasKey("Mutamen"));

    serviceAccepts(true, true);
    bridge->clearCalls();
    manager->incrementAchievement(title::EAT_LIKE_A_PIG);
    kbtest::LogCapture log;
    manager->onEndGame();
    EXPECT_TRUE(log.contains(" Achievement title: Eat Like A Pig, value: 106, delta: 6"));
    auto calls = bridge->callsOf("incrementAchievement");
    ASSERT_EQ(calls.size(), 2u);  // ascending titles: "Eat Like A Pig" before "Mutamen"
    // The 5 refused steps plus the new one: 106 - 100 = 6. Mutamen had no new step, so its 2 are
    // simply sent again.
    EXPECT_EQ(calls[0].args[1], PlatformValue{int32_t{6}});
    EXPECT_EQ(calls[1].args[1], PlatformValue{int32_t{2}});
    EXPECT_EQ(settings.getIntegerForKey("Eat Like A Pig"), 106);
    EXPECT_EQ(settings.getIntegerForKey("Mutamen"), 2);

    // Increments after the last accepted report are lost with the process.
    manager->incrementAchievement(title::MUTAMEN);
    // Memory had reached 3, but the last accepted report stored 2, and the relaunched manager
    // starts from that.
    EXPECT_EQ(relaunch()->getCurrentValueOfAchievement(title::MUTAMEN), 2);
}

}  // namespace

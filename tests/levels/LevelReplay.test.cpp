// Every level's recorded solution (assets/levels/solutions/LevelN.script) replayed through
// kobrisk-sim: it finishes the level. And no level is finished by doing nothing or by tapping at
// a fixed rhythm.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Search.h"
#include "SimRunner.h"
#include "TestEnvironment.h"

namespace {

using levelsearch::RunResult;
using levelsearch::SimConfig;

constexpr int kMaxFrames = 24000;

SimConfig config(int level) {
    SimConfig c;
    c.simPath = KOBRISK_SIM_PATH;
    c.assetDir = KOBRISK_LEVELS_ASSET_DIR;
    c.workDir = kbtest::makeTempDir("kobrisk-replay");
    c.level = level;
    return c;
}

class LevelReplay : public ::testing::TestWithParam<int> {};

TEST_P(LevelReplay, SolutionFinishesTheLevel) {
    const int n = GetParam();
    std::ifstream in(kbtest::sourceDir() + "/assets/levels/solutions/Level" + std::to_string(n) + ".script");
    ASSERT_TRUE(in) << "no solution for level " << n;
    std::ostringstream script;
    script << in.rdbuf();
    const RunResult run = levelsearch::runSim(config(n), script.str(), kMaxFrames, true);
    ASSERT_TRUE(run.ran) << run.error;
    EXPECT_EQ(run.outcome, "complete");
    // A person's first world: level 1 within 45 s, the others within 35-70 s, and never a stand
    // longer than the mentor's patience.
    if (n <= 15) {
        EXPECT_LE(run.frames, n == 1 ? 2700 : 4200);
        EXPECT_GE(run.frames, 2100);
        EXPECT_LE(levelsearch::longestStand(run.trace), levelsearch::kLongestStand);
    }
    RecordProperty("stars", run.stars);
    RecordProperty("frames", run.frames);
    std::printf("level %d: %s in %d frames, %d stars, health %d\n", n, run.outcome.c_str(), run.frames, run.stars,
                run.health);
}

TEST_P(LevelReplay, NeitherIdleNorRhythmicTappingFinishes) {
    const int n = GetParam();
    EXPECT_NE(levelsearch::runSim(config(n), "0 start\n", kMaxFrames, false).outcome, "complete") << "doing nothing";
    for (int period : {6, 10, 16, 24, 36, 50}) {
        std::ostringstream script;
        script << "0 start\n";
        for (int f = period; f < kMaxFrames; f += period) script << f << " tap\n";
        const RunResult run = levelsearch::runSim(config(n), script.str(), kMaxFrames, false);
        ASSERT_TRUE(run.ran) << run.error;
        EXPECT_NE(run.outcome, "complete") << "a tap every " << period << " frames finishes level " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(AllLevels, LevelReplay, ::testing::Range(1, 46),
                         [](const ::testing::TestParamInfo<int>& test) {
                             return "Level" + std::to_string(test.param);
                         });

}  // namespace

/*
 * Loads each listed skeleton from the built assets in both densities, plays its animations for one
 * step each, then draws it into a recording renderer. Any log line during this counts as a
 * failure, which is how missing images or names come to light. The list of files, animations and
 * skins is the contract between the assets and the code that plays them, so a renamed animation
 * has to be changed here too.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "SkeletonFixtures.h"
#include "TestEnvironment.h"
#include "core/FileUtils.h"
#include "skeleton/SkeletonAnimation.h"

namespace {

// The generated game assets: every skeleton the game names reads without complaint, has the
// animations and skins the game plays, and draws. Skipped when the assets have not been built.
std::string assetDir() {
    // The environment variable wins over the folder compiled in, even when it is set to an empty
    // text, since only its presence is tested.
    if (const char* dir = std::getenv("KOBRISK_TEST_ASSETS")) return dir;
    return KOBRISK_DEFAULT_ASSET_DIR;
}

// The base name serves both the .json and the .atlas file. An empty skin list means that no skin
// is checked for that skeleton.
struct Expected {
    std::string base;  // without extension
    std::vector<std::string> animations;
    std::vector<std::string> skins;
};

std::vector<Expected> expectedSkeletons() {
    std::vector<Expected> out = {
        {"jack/tavrino",
         {"idle", "run", "jump", "jump_2", "falling", "climb", "stomp"},
         {"skin_1", "skin_2", "skin_3"}},
        {"jack/ninja_blue", {"clap"}, {}},
        {"jack/ninja_purple", {"clap"}, {}},
        {"jack/ninja_red", {"clap"}, {}},
        {"jack/master_satis", {"satisfaction"}, {}},
        {"jack/master_morvath", {"kick"}, {}},
        {"jack/ostrane_fly", {"kick"}, {}},
        {"spine/mutagen/mutagen", {"nomal", "bonus"}, {}},
        {"spine/pizza/pizza", {"nomal", "bonus"}, {}},
        {"spine/flies_poison/flies_poison", {"flying", "death"}, {}},
        {"spine/dummy_panda/dummy_panda", {"idle", "bum"}, {}},
        {"spine/crazy_dog/crazy_dog", {"idle", "open", "run", "bum", "death"}, {}},
        {"spine/dragon_spike/dragon_spike", {"flying", "transform_1", "attack", "transform_2", "death"}, {}},
        {"spine/chong/chong", {"standing", "uping", "standing_2", "uping_2"}, {}},
        {"spine/start_flame/start_flame", {"start"}, {}},
        {"spine/flame/flame", {"flying", "burst"}, {}},
    };
    for (int world = 1; world <= 3; ++world)
        for (int amount = 1; amount <= 4; ++amount) {
            // The two digits are world and amount, so the names run from damem_11 to damem_34,
            // twelve of each kind.
            out.push_back({kb::formatString("spine/da_mem/damem_%d%d", world, amount), {"vo"}, {}});
            out.push_back({kb::formatString("spine/dat_mem/datmem_%d%d", world, amount), {"rung", "roi", "vo"}, {}});
        }
    return out;
}

TEST(GeneratedSkeletonsTest, EverySkeletonTheGameNamesLoadsAnimatesAndDraws) {
    std::string root = assetDir();
    // One file stands for the whole set. The skip returns before the shared file lookup is
    // changed, so there is nothing to undo.
    if (!std::filesystem::exists(root + "/jack/tavrino.json")) GTEST_SKIP() << "no generated assets in " << root;
    kb::FileUtils& files = kb::FileUtils::getInstance();
    std::string oldRoot = files.getAssetRoot();
    files.setAssetRoot(root);
    for (const char* density : {"sd", "hd"}) {
        // Only one density is searched at a time, so a file missing from one cannot be hidden by
        // the other.
        files.setSearchPaths({density});
        for (const Expected& e : expectedSkeletons()) {
            SCOPED_TRACE(std::string(density) + " " + e.base);
            // Made anew for each skeleton, so the check for an empty log covers this one alone.
            kbtest::LogCapture log;
            kb::RefPtr<kb::SkeletonAnimation> node =
                kb::SkeletonAnimation::createWithJsonFile(e.base + ".json", e.base + ".atlas", 0.25f);
            ASSERT_TRUE(node && node->getSkeletonData());
            for (const std::string& skin : e.skins) EXPECT_TRUE(node->setSkin(skin)) << skin;
            for (const std::string& name : e.animations) {
                // Each animation replaces the one before it on track 0, so one step per animation
                // is enough to apply them all.
                ASSERT_NE(node->setAnimation(0, name, false), nullptr) << name;
                node->update(1 / 60.f);
            }
            // The first line is only read when the check fails, and then there is at least one.
            EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
            sktest::RecordingRenderer renderer;
            // Undoes the pose of the last animation played, so the drawing check does not depend
            // on the order of the list.
            node->setToSetupPose();
            node->draw(&renderer, kb::DrawContext{});
            EXPECT_FALSE(renderer.quads().empty());
            EXPECT_GT(node->getSkeletonBounds().size.width, 0);
        }
    }
    files.setSearchPaths({});
    files.setAssetRoot(oldRoot);
    kb::AutoreleasePool::getInstance().clear();
}

}  // namespace

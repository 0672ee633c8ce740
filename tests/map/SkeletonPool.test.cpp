/*
 * Checks the pool that parses skeleton files once and hands out the shared data by object kind.
 * The pool is a single instance, so the fixture empties it before and after each test and points
 * file lookup at the built assets in between.
 */
#include <gtest/gtest.h>

#include "TestEnvironment.h"
#include "core/FileUtils.h"
#include "loading/SkeletonPool.h"
#include "skeleton/SkeletonData.h"

namespace {

using namespace kobrisk;

class SkeletonPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.setAssetRoot(kbtest::buildDir() + "/assets");
        files.setSearchPaths({"sd"});
        SkeletonPool::getInstance()->purgePool();
    }
    void TearDown() override {
        SkeletonPool::getInstance()->purgePool();
        files.setSearchPaths({});
    }
    kb::FileUtils& files = kb::FileUtils::getInstance();
};

TEST_F(SkeletonPoolTest, CommonKindsInLoadOrder) {
    const std::vector<GAME_OBJECT_TYPE_2> expected = {TYPE_CRAZY_DOG,  TYPE_DRAGON_SPIKE, TYPE_DUMMY_PANDA,
                                                      TYPE_FLY_POISON, TYPE_SPIKE,        TYPE_FLAME_ROOT,
                                                      TYPE_FLAME,      TYPE_PIZZA,        TYPE_MUTAGEN};
    EXPECT_EQ(SkeletonPool::getInstance()->getCommonTypes(), expected);
    EXPECT_TRUE(SkeletonPool::getInstance()->getWorldTypes().empty());
    // Kinds without a skeleton give an empty name.
    EXPECT_EQ(SkeletonPool::getSkeletonName(TYPE_BURN), "");
    EXPECT_EQ(SkeletonPool::getSkeletonName(TYPE_KUNAI), "");
}

TEST_F(SkeletonPoolTest, ParsesOnceUntilPurgedAndLooksUpByKind) {
    if (!files.isFileExist("spine/crazy_dog/crazy_dog.json")) GTEST_SKIP() << "generated assets not built";
    SkeletonPool* pool = SkeletonPool::getInstance();
    // The count runs on through purges, so only its growth from here is checked.
    int before = pool->getParseCount();
    pool->loadCommonData();
    // One parse for each of the nine common kinds.
    EXPECT_EQ(pool->getParseCount() - before, 9);
    pool->loadCommonData();
    EXPECT_EQ(pool->getParseCount() - before, 9) << "already loaded";
    kb::SkeletonData* dog = pool->getSkeletonDataWithGameObjectType(TYPE_CRAZY_DOG);
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(pool->getSkeletonDataWithGameObjectType(TYPE_GROUND), nullptr) << "terrain loads its own files";
    EXPECT_EQ(pool->getSkeletonDataWithGameObjectType(TYPE_PLAYER), nullptr);

    kb::RefPtr<kb::SkeletonData> held(dog);  // an animation node made from it keeps it alive
    // The purge drops the pool's own entries, so the lookup finds nothing, while the reference
    // held here keeps the data usable.
    pool->purgePool();
    EXPECT_EQ(pool->getSkeletonDataWithGameObjectType(TYPE_CRAZY_DOG), nullptr);
    EXPECT_GT(held->getReferenceCount(), 0u);
    pool->loadCommonData();
    // Purging forgets what was parsed, so loading again adds nine more parses: 9 + 9 = 18.
    EXPECT_EQ(pool->getParseCount() - before, 18);

    pool->loadDataWithWorldID(2);
    EXPECT_EQ(pool->getCurrentWorld(), 2) << "no per-world kinds: only the world changes";
    // Loading by level also sets the world, here from 2 to 3.
    pool->loadDataWithLevelID(31);
    EXPECT_EQ(pool->getCurrentLevel(), 31);
    EXPECT_EQ(pool->getCurrentWorld(), 3);
}

}  // namespace

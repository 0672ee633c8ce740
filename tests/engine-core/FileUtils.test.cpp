/*
 * Checks how asset names are resolved to files, what a missing file yields, and how files are
 * written and command-line paths made absolute. Each fixture test works in a temporary asset root
 * filled by writeFile(), through the one shared FileUtils instance; its settings outlive a test,
 * so TearDown puts the earlier root back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestEnvironment.h"
#include "core/FileUtils.h"

namespace {

void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // test reads it.
    std::ofstream(path) << text;
}

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = files.getSearchPaths();
        savedRoot = files.getAssetRoot();
        root = kbtest::makeTempDir("assets");
        files.setAssetRoot(root);
        files.setSearchPaths({});
    }
    void TearDown() override {
        files.setAssetRoot(savedRoot);
        files.setSearchPaths({});
    }
    kb::FileUtils& files = kb::FileUtils::getInstance();
    std::vector<std::string> saved;
    std::string savedRoot, root;
};

TEST_F(FileUtilsTest, SearchPathsResolveInOrderRootFirst) {
    writeFile(root + "/hd/sprites.plist", "hd");
    writeFile(root + "/sd/sprites.plist", "sd");
    writeFile(root + "/font_ttf/gautamib.ttf", "font");
    writeFile(root + "/sync_assets/world.json", "{}");
    files.addSearchPath("hd");
    files.addSearchPath("font_ttf");
    EXPECT_EQ(files.fullPathForFilename("sprites.plist"), root + "/hd/sprites.plist");
    EXPECT_EQ(files.fullPathForFilename("gautamib.ttf"), root + "/font_ttf/gautamib.ttf");
    EXPECT_EQ(*files.getStringFromFile("sync_assets/world.json"), "{}");

    // The same name was found under hd a moment ago, so an answer remembered from that lookup
    // would give the wrong file here.
    writeFile(root + "/sprites.plist", "root");
    EXPECT_EQ(*files.getStringFromFile("sprites.plist"), "root") << "the asset root comes first";
}

TEST_F(FileUtilsTest, MissingFileIsLoggedAndEmpty) {
    kbtest::LogCapture log;
    EXPECT_FALSE(files.isFileExist("nope.png"));
    EXPECT_EQ(files.fullPathForFilename("nope.png"), "");
    EXPECT_FALSE(files.getDataFromFile("nope.png").has_value());
    EXPECT_TRUE(log.contains("nope.png"));
}

TEST_F(FileUtilsTest, AtomicWriteReplacesContentAndLeavesNoTemporaryFile) {
    std::string path = root + "/out.txt";
    ASSERT_TRUE(kb::FileUtils::writeFileAtomically(path, "one"));
    ASSERT_TRUE(kb::FileUtils::writeFileAtomically(path, "two"));
    EXPECT_EQ(*files.getStringFromFile(path), "two");
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(root)) {
        (void)e;
        ++entries;
    }
    // Counts what is left in the fresh root: out.txt alone, although it was written twice.
    EXPECT_EQ(entries, 1);
}

// Paths from the command line are taken against the working directory once, so the asset root
// never gets in front of them.
TEST_F(FileUtilsTest, CommandLinePathsBecomeAbsoluteAgainstTheWorkingDirectory) {
    const std::string here = std::filesystem::current_path().string();
    // An empty path stays empty and does not turn into the working directory.
    EXPECT_EQ(kb::FileUtils::absoluteFromWorkingDirectory(""), "");
    // Normalising folds the .. step and drops the trailing slash, even for a path that is already
    // absolute.
    EXPECT_EQ(kb::FileUtils::absoluteFromWorkingDirectory("/a/b/../c/"), "/a/c");
    EXPECT_EQ(kb::FileUtils::absoluteFromWorkingDirectory("data"), here + "/data");
    EXPECT_EQ(kb::FileUtils::absoluteFromWorkingDirectory("./x/../data/"), here + "/data");

    const std::string previous = files.getWritablePath();
    files.setWritablePath("relative-writable");
    EXPECT_EQ(files.getWritablePath(), here + "/relative-writable");
    // remove_all accepts a missing path, so this works whether or not setting the path created the
    // directory.
    std::filesystem::remove_all(here + "/relative-writable");
    files.setWritablePath(previous);
}

}  // namespace

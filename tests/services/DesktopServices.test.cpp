#include "services/DesktopServices.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "TestEnvironment.h"
#include "core/FileUtils.h"
#include "core/UserDefault.h"
#include "services/AchievementManager.h"
#include "services/GameServiceHelper.h"
#include "services/NativeBridge.h"

namespace {

using kobrisk::desktop::AchievementInfo;
using kobrisk::desktop::DesktopServices;
using kobrisk::desktop::GameServiceStandIn;
using kobrisk::desktop::ToastQueue;
using kobrisk::desktop::UrlOpener;

// Reads in binary mode, so null bytes and line ends come through unchanged. A file that cannot be
// opened gives an empty string, which then fails the caller's comparison.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        writable = kbtest::makeTempDir("kobrisk-desktop");
        // The writable path is set before anything else because the settings and the game-service
        // file both live under it; services built earlier would look in the wrong directory.
        kb::FileUtils::getInstance().setWritablePath(writable);
        kb::UserDefault::getInstance().reload();
        kobrisk::AchievementManager::destroyInstance();
        services = std::make_unique<DesktopServices>();
        services->install();
    }
    void TearDown() override {
        services.reset();
        kobrisk::AchievementManager::destroyInstance();
    }
    /// Steps the host's frames at 1/60 s.
    void runFrames(int frames) {
        for (int i = 0; i < frames; ++i) services->update(1.0f / 60.0f);
    }

    std::string writable;
    // Held by pointer so that a test can replace the object in mid-run and so play a restart of
    // the game.
    std::unique_ptr<DesktopServices> services;
};

TEST_F(Desktop, ToastsShowForTwoSecondsOneAfterAnother) {
    kobrisk::showToast("Press Back again to exit");
    kobrisk::showToast("second");
    auto& toasts = services->getToasts();
    EXPECT_EQ(toasts.getCurrentText(), "Press Back again to exit");
    // Pushing the second toast neither replaces the first nor changes its time.
    EXPECT_FLOAT_EQ(toasts.getRemainingSeconds(), 2.0f);
    // 119 frames are about 1.98 s, just short of the 2 s. Two more make 121 frames, about 2.02 s;
    // the spare frame absorbs the rounding of adding 1/60 as a float.
    runFrames(119);
    EXPECT_EQ(toasts.getCurrentText(), "Press Back again to exit");
    runFrames(2);
    EXPECT_EQ(toasts.getCurrentText(), "second");
    // The second toast's own 2 s begin when it appears, not when it was pushed.
    runFrames(121);
    EXPECT_FALSE(toasts.isShowing());
    EXPECT_EQ(toasts.getCurrentText(), "");

    // A burst keeps the one on screen and only the newest waiting ones.
    for (int i = 0; i < 20; ++i) toasts.push("toast " + std::to_string(i));
    // Nothing was showing, so the first toast goes straight to the screen and the other 19 compete
    // for the waiting places.
    EXPECT_EQ(toasts.getCurrentText(), "toast 0");
    EXPECT_EQ(toasts.getWaitingCount(), ToastQueue::MAX_WAITING);
    runFrames(121);
    // The oldest waiting toasts are dropped. With room for 5, say, toasts 15 to 19 would remain,
    // and the next one shown would be 20 - 5 = 15.
    EXPECT_EQ(toasts.getCurrentText(), "toast " + std::to_string(20 - ToastQueue::MAX_WAITING));
}

TEST_F(Desktop, ShareWithoutADisplayIsRecordedAndSaysSo) {
    // The clipboard is used when SDL's video is up, so this test means something only while it is
    // down.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    kobrisk::showShareDialog("I got 0 scores! Try to beat me at https://example.com", "");
    EXPECT_EQ(services->getRecordedShares(),
              std::vector<std::string>{"I got 0 scores! Try to beat me at https://example.com"});
    EXPECT_EQ(services->getToasts().getCurrentText(), DesktopServices::SHARE_RECORDED_TOAST);
}

TEST_F(Desktop, ShareGoesToTheClipboardWhenVideoIsUp) {
    // SDL picks its driver during initialisation, so the variable must be set first. The dummy
    // driver needs no real display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    kobrisk::showShareDialog("shared text ✓", "");
    char* clipboard = SDL_GetClipboardText();
    EXPECT_STREQ(clipboard, "shared text ✓");
    // SDL allocates the returned text and the caller has to release it with SDL_free.
    SDL_free(clipboard);
    // Video state belongs to the whole process; shutting it down again keeps the test that needs
    // it off independent of the order of the tests.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_TRUE(services->getRecordedShares().empty());
    EXPECT_EQ(services->getToasts().getCurrentText(), DesktopServices::SHARE_COPIED_TOAST);
}

TEST(UrlOpenerChecks, OnlyPlainHttpAndHttpsAddressesAreOpenable) {
    struct Case {
        const char* url;
        bool openable;
    } cases[] = {
        {"https://play.google.com/store/apps/details?id=com.velmora.kobrisk", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/a#b", true},
        {"https://example.com/$(touch${IFS}pwned);x", true},  // odd but harmless: no shell sees it
        {"https://", false},
        {"https:///path", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"--help", false},
        {" https://example.com", false},
        {"https://exa mple.com", false},
        {"https://example.com\n--new-window", false},
        {"market://details?id=x", false},
        {"", false},
    };
    // The scheme is compared without regard to case and a host must follow it. Spaces and line
    // breaks are refused anywhere, and text starting with a dash, which a browser could take for
    // an option, fails for want of a scheme.
    for (const auto& c : cases) EXPECT_EQ(UrlOpener::isOpenableURL(c.url), c.openable) << c.url;
    // Well formed but over 5000 characters long, so it is the length alone that gets it refused.
    EXPECT_FALSE(UrlOpener::isOpenableURL("https://example.com/" + std::string(5000, 'a')));
}

TEST_F(Desktop, OpenURLIsRecordedUnlessTheGameTurnedLaunchingOn) {
    kbtest::LogCapture log;
    // Launching is off until setLaunchEnabled(true), so an acceptable address is only recorded.
    // The file address after it is refused before that point and leaves just a log line.
    kobrisk::openURL("https://example.com/rate");
    kobrisk::openURL("file:///etc/passwd");
    EXPECT_EQ(services->getUrlOpener().getRecordedURLs(), std::vector<std::string>{"https://example.com/rate"});
    EXPECT_TRUE(log.contains("only http and https addresses are opened"));
}

TEST_F(Desktop, LaunchedBrowserGetsTheAddressAsOneArgument) {
    std::string dir = kbtest::makeTempDir("kobrisk-launch");
    std::string script = dir + "/fake-browser";
    // Also lists the shell's descriptors, with a plain command: a pipeline would show the pipes the
    // shell holds while it starts the pipeline's commands, as many as the scheduler lets it open.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.out\"\n"
                             "ls /proc/$$/fd > \"$0.fds\"\n";
    // Descriptors the game holds while it launches (opened without close-on-exec).
    std::ofstream keptOpen[4];
    for (int i = 0; i < 4; ++i) keptOpen[i].open(dir + "/open-while-launching" + std::to_string(i));
    // The script is started directly as a program, so it needs the execute permission.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    auto& urls = services->getUrlOpener();
    urls.setLauncher(script);
    urls.setLaunchEnabled(true);

    // If a shell read this address, it would split it at the semicolon and the ampersand and run
    // the touch command, creating the file "pwned". Passed as a plain argument, it arrives
    // unchanged.
    const std::string url = "https://example.com/a;b&c=$(touch${IFS}" + dir + "/pwned)";
    EXPECT_EQ(urls.open(url), UrlOpener::Outcome::Launched);
    // Waits for the child to finish, for at most about 500 x 10 ms = 5 s, stepping frames
    // meanwhile as the host would.
    for (int i = 0; i < 500 && urls.getRunningCount() > 0; ++i) {
        runFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(urls.getRunningCount(), 0u);
    // The script prints its argument count and then its first argument, so the leading 1 shows
    // that the address was not split.
    EXPECT_EQ(readFile(script + ".out"), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/pwned"));
    // Beyond stdin, stdout and stderr only the shell's own two (the script it reads, a saved copy) may show up.
    int inherited = 0;
    std::istringstream fds(readFile(script + ".fds"));
    // Reads the listed descriptor numbers and counts those above 2. The four files held open above
    // would push the count past the limit if the child inherited them.
    for (int fd; fds >> fd;) inherited += fd > 2 ? 1 : 0;
    EXPECT_LE(inherited, 2) << readFile(script + ".fds");
    EXPECT_TRUE(urls.getRecordedURLs().empty());

    kbtest::LogCapture log;
    urls.setLauncher(dir + "/no-such-browser");
    // A program that cannot be started is reported by open() itself, so the caller learns of it at
    // once rather than from a child that fails later.
    EXPECT_EQ(urls.open("https://example.com"), UrlOpener::Outcome::Failed);
    EXPECT_EQ(log.count("cannot run"), 1u);
}

TEST_F(Desktop, AssetCopyAndAdsThatShowNothing) {
    std::string assets = kbtest::makeTempDir("kobrisk-assets");
    std::filesystem::create_directories(assets + "/hd/database");
    // The length is given because the text contains a null byte: without it the string would end
    // after "db" and the copy would not be tested past that point.
    std::ofstream(assets + "/hd/database/gamedb", std::ios::binary) << std::string("db\0bytes", 8);
    kb::FileUtils::getInstance().setAssetRoot(assets);
    // The search path is what lets "database/gamedb" be found at "hd/database/gamedb" under the
    // asset root.
    kb::FileUtils::getInstance().setSearchPaths({"hd"});
    EXPECT_TRUE(kobrisk::copyFile("database/gamedb", (writable + "/gamedb").c_str()));
    EXPECT_EQ(readFile(writable + "/gamedb"), std::string("db\0bytes", 8));
    EXPECT_FALSE(kobrisk::copyFile("database/none", (writable + "/none").c_str()));
    // FileUtils is shared by all tests in the process, so the search path is taken back.
    kb::FileUtils::getInstance().setSearchPaths({});

    kbtest::LogCapture log;
    kobrisk::showBannerAd();
    kobrisk::hideBannerAd();
    kobrisk::showInterstitialAd();
    kobrisk::facebookAd::showInterstitialAd();
    // One line for each of the four calls, hiding included. An ad call leaves this log line and no
    // toast.
    EXPECT_EQ(log.count("no ads on the desktop"), 4u);
    EXPECT_TRUE(log.contains("FacebookAdHelper.showInterstitialAd"));
    EXPECT_FALSE(services->getToasts().isShowing());
}

TEST_F(Desktop, AchievementsAndScoresSurviveARestartAndFillTheOverlay) {
    auto* manager = kobrisk::AchievementManager::getInstance();
    manager->unlockAchievement(kobrisk::achievement::MR_JUMP);
    manager->incrementAchievement(kobrisk::achievement::DRAGON_KNIGHT, 3);
    manager->onEndGame();
    kobrisk::GameServiceHelper::submitScoreToLeaderBoard(1200);
    kobrisk::GameServiceHelper::submitScoreToLeaderBoard(900);
    EXPECT_TRUE(manager->isAchievementUnlocked(kobrisk::achievement::MR_JUMP));

    // A new run of the game: a fresh stand-in reads the same file.
    services = std::make_unique<DesktopServices>();
    // The assignment above builds the new object before it destroys the old one, so install() runs
    // when only the new one is left.
    services->install();
    auto& games = services->getGameService();
    EXPECT_EQ(games.getFilePath(), writable + "/GameService.json");
    EXPECT_TRUE(games.isUnlocked(manager->getNonIncrementalAchievementIDByTitle("Mr.Jump")));
    EXPECT_EQ(games.getSteps(manager->getIncrementalAchievementIDByTitle("Dragon Knight")), 3);
    // Both submitted scores are kept, not just the best one.
    EXPECT_EQ(games.getScores(), (std::vector<int>{1200, 900}));

    kobrisk::GameServiceHelper::showAchievements();
    auto& overlay = services->getOverlay();
    ASSERT_TRUE(overlay.isVisible());
    EXPECT_EQ(overlay.getTitle(), "Achievements");
    auto lines = overlay.getLines();
    // The 5 one-shot and the 6 counted titles, one line each, whether unlocked or not. Counted
    // ones also show their steps and target, as in 3/10.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[x] Mr.Jump"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[ ] Stomp Killer"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[ ] Dragon Knight  3/10"), lines.end());

    kobrisk::GameServiceHelper::showLeaderBoard();
    // The overlay was still open with the achievements; the leaderboard takes over the same
    // overlay and replaces its title and lines.
    EXPECT_EQ(overlay.getTitle(), "Leaderboard");
    EXPECT_EQ(overlay.getLines(), (std::vector<std::string>{"Best: 1200", "1. 1200", "2. 900"}));
    // Unlike a toast, the overlay does not run out with the frames here; it goes when it is
    // dismissed, and its lines go with it.
    runFrames(60);
    EXPECT_TRUE(overlay.isVisible());
    overlay.dismiss();
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_TRUE(overlay.getLines().empty());
}

TEST_F(Desktop, GameServiceFileThatCannotBeReadStartsEmpty) {
    std::string path = writable + "/broken.json";
    // Three kinds of damage: text that is not JSON, valid JSON whose top level is not an object,
    // and an object in which some members have the wrong type while the entry for B is good.
    for (const char* content : {"{ not json", "[1,2]", "{\"unlocked\": 5, \"steps\": {\"A\": \"x\", \"B\": 4}}"}) {
        SCOPED_TRACE(content);
        std::ofstream(path, std::ios::trunc) << content;
        kbtest::LogCapture log;
        GameServiceStandIn games(path);
        EXPECT_FALSE(games.isUnlocked("A"));
        EXPECT_EQ(games.getSteps("A"), 0);
        int best = 0;
        EXPECT_FALSE(games.getBestScore(best));
        EXPECT_TRUE(games.unlockAchievement("A"));
        // An empty id and a step count of 0 are both refused, so neither is reported as accepted.
        EXPECT_FALSE(games.unlockAchievement(""));
        EXPECT_FALSE(games.incrementAchievement("B", 0));
        EXPECT_TRUE(games.incrementAchievement("B", 2));
        GameServiceStandIn reread(path);
        EXPECT_TRUE(reread.isUnlocked("A"));
        // Only the third content has a 'u' at index 2, so this picks the half-valid file: its
        // stored 4 plus 2 gives 6. The other two start from nothing and give 2.
        EXPECT_EQ(reread.getSteps("B"), content[2] == 'u' ? 6 : 2);  // a valid entry of a half-valid file stays
    }
    // An unlock that cannot be saved is not accepted, so the game tries again later.
    GameServiceStandIn unwritable(writable + "/no-such-dir/GameService.json");
    kbtest::LogCapture log;
    EXPECT_FALSE(unwritable.unlockAchievement("A"));
    // The unlock must not remain in memory after the failed save, or the title would count as
    // unlocked until the next start and then be lost.
    EXPECT_FALSE(unwritable.isUnlocked("A"));
}

// One stray byte in a file full of unlocks, or a file nested deep enough to overflow a recursive
// reader: the file is read as empty and goes aside, byte for byte, before the first save.
TEST_F(Desktop, UnreadableGameServiceFileIsKeptAsideBeforeTheFirstSave) {
    // Brackets nested 300000 deep and properly closed, so it is the depth and not a syntax error
    // that the reader has to survive.
    const std::string deep = std::string(300000, '[') + std::string(300000, ']');
    for (const std::string& content : {std::string(R"({"unlocked": ["A", "B"], "steps": {"C": 4}, "scores": [900]}x)"),
                                       "{\"unlocked\": " + deep + "}", deep}) {
        // Cut to 30 characters, as a failure message would otherwise carry some 600000 brackets.
        SCOPED_TRACE(content.substr(0, 30));
        // A new directory for each content, so the single kept copy expected below can only come
        // from this pass.
        const std::string dir = kbtest::makeTempDir("games");
        const std::string path = dir + "/GameService.json";
        std::ofstream(path, std::ios::binary) << content;
        kbtest::LogCapture log;
        GameServiceStandIn games(path);
        EXPECT_FALSE(games.isUnlocked("A"));
        // Reading only warns; the old file is put aside later, when the unlock causes the first
        // save.
        EXPECT_TRUE(log.contains("ignoring unreadable game-service file"));
        EXPECT_TRUE(games.unlockAchievement("D"));
        EXPECT_TRUE(log.contains("kept the unreadable game-service file as"));
        std::vector<std::string> kept;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().filename().string().rfind("GameService.json.broken-", 0) == 0)
                kept.push_back(entry.path());
        ASSERT_EQ(kept.size(), 1u);
        std::ifstream in(kept[0], std::ios::binary);
        // The empty braces stand for the end-of-stream iterator, so the whole kept file is
        // compared, including its length.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
        GameServiceStandIn reread(path);
        EXPECT_TRUE(reread.isUnlocked("D"));
    }
}

}  // namespace

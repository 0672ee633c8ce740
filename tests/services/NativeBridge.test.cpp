/*
 * Checks that the kobrisk functions turn their arguments into the right static Java calls and cope
 * when nobody answers. A table pairs each function with the call it should produce; one test runs
 * it against a bridge that provides the method, another against a bridge that provides nothing.
 * Further tests cover the time-seeded draw that decides whether an interstitial is shown, and
 * asset copying with no bridge installed. The installed bridge, the clock and the asset paths are
 * shared by the whole process, so tests put something back when they finish.
 */
#include "services/NativeBridge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "RecordingBridge.h"
#include "TestEnvironment.h"
#include "core/Clock.h"
#include "core/FileUtils.h"
#include "services/GameServiceHelper.h"

namespace {

using kb::PlatformValue;
using kbtest::RecordingBridge;

constexpr const char* kAdmob = "com/velmora/kobrisk/AdmobHelper";
constexpr const char* kFacebook = "com/velmora/kobrisk/FacebookAdHelper";
constexpr const char* kApp = "com/velmora/kobrisk/AppWrapper";
constexpr const char* kGames = "com/velmora/kobrisk/MGoogleGameServiceHelper";

// One row of the table: what to run, the call the bridge should then have recorded, and the answer
// the bridge is told to give. An empty answer stands for a void method.
struct ExpectedCall {
    const char* label;
    std::function<void()> call;
    const char* className;
    const char* method;
    const char* signature;
    std::vector<PlatformValue> args;
    PlatformValue answer;
};

// Rows with a boolean answer hold an EXPECT_TRUE inside their lambda, so they pass only when the
// bridge provides the method and answers true. In the incrementAchievement row the 70.0f is absent
// from the expected arguments: only the ID and the step count of 7 cross to Java.
std::vector<ExpectedCall> everyCall() {
    // Text outside ASCII shows that the string reaches the bridge as unchanged UTF-8. The lambda
    // captures it by value because it runs after this function has returned.
    const std::string utf8 = "Nhấn lần nữa 🥷";
    return {
        {"showBannerAd", [] { kobrisk::showBannerAd(); }, kAdmob, "showBannerAd", "()V", {}, {}},
        {"hideBannerAd", [] { kobrisk::hideBannerAd(); }, kAdmob, "hideBannerAd", "()V", {}, {}},
        {"showInterstitialAd", [] { kobrisk::showInterstitialAd(); }, kAdmob, "showInterstitialAd", "()V", {}, {}},
        {"facebookAd",
         [] { kobrisk::facebookAd::showInterstitialAd(); },
         kFacebook,
         "showInterstitialAd",
         "()V",
         {},
         {}},
        {"showToast", [utf8] { kobrisk::showToast(utf8); }, kApp, "showToast", "(Ljava/lang/String;)V", {utf8}, {}},
        {"showShareDialog",
         [] { kobrisk::showShareDialog("I got 5 scores!", "shot.png"); },
         kApp,
         "showShareDialog",
         "(Ljava/lang/String;Ljava/lang/String;)V",
         {std::string("I got 5 scores!"), std::string("shot.png")},
         {}},
        {"showShareDialog without image",
         [] { kobrisk::showShareDialog("text", ""); },
         kApp,
         "showShareDialog",
         "(Ljava/lang/String;Ljava/lang/String;)V",
         {std::string("text"), std::string()},
         {}},
        {"openURL",
         [] { kobrisk::openURL("https://example.com/app"); },
         kApp,
         "openURL",
         "(Ljava/lang/String;)V",
         {std::string("https://example.com/app")},
         {}},
        {"copyFile",
         [] { EXPECT_TRUE(kobrisk::copyFile("database/gamedb", "/tmp/x/gamedb")); },
         kApp,
         "copyFile",
         "(Ljava/lang/String;Ljava/lang/String;)Z",
         {std::string("database/gamedb"), std::string("/tmp/x/gamedb")},
         true},
        {"unlockAchievement",
         [] { EXPECT_TRUE(kobrisk::GameServiceHelper::unlockAchievement_helper("ID_A")); },
         kGames,
         "unlockAchievement",
         "(Ljava/lang/String;)Z",
         {std::string("ID_A")},
         true},
        {"incrementAchievement",
         [] { EXPECT_TRUE(kobrisk::GameServiceHelper::incrementAchievement_helper("ID_B", 7, 70.0f)); },
         kGames,
         "incrementAchievement",
         "(Ljava/lang/String;I)Z",
         {std::string("ID_B"), int32_t{7}},
         true},
        {"submitScoreToLeaderBoard",
         [] { kobrisk::GameServiceHelper::submitScoreToLeaderBoard(-12); },
         kGames,
         "submitScoreToLeaderBoard",
         "(I)V",
         {int32_t{-12}},
         {}},
        {"showLeaderBoard",
         [] { kobrisk::GameServiceHelper::showLeaderBoard(); },
         kGames,
         "showLeaderBoard",
         "()V",
         {},
         {}},
        {"showAchievements",
         [] { kobrisk::GameServiceHelper::showAchievements(); },
         kGames,
         "showAchievements",
         "()V",
         {},
         {}},
    };
}

TEST(NativeBridge, EveryFunctionCallsItsStaticMethodWithItsArguments) {
    for (const auto& expected : everyCall()) {
        SCOPED_TRACE(expected.label);
        // A new bridge for each row keeps the count of exactly one call meaningful and stops a
        // method provided for an earlier row from answering this one.
        auto bridge = std::make_shared<RecordingBridge>();
        bridge->provide(expected.className, expected.method, expected.signature, expected.answer);
        kb::ScopedPlatformBridge installed(bridge);
        expected.call();
        ASSERT_EQ(bridge->calls.size(), 1u);
        const auto& call = bridge->calls[0];
        EXPECT_EQ(call.className, expected.className);
        EXPECT_EQ(call.methodName, expected.method);
        EXPECT_EQ(call.signature, expected.signature);
        EXPECT_EQ(call.args, expected.args);
        // True only if class, name and signature together matched what was provided.
        EXPECT_TRUE(call.found);
        // Whatever the function passes must fit the signature it names.
        auto signature = kb::MethodSignature::parse(call.signature);
        // Has to stop the test on failure, because the next line dereferences the result.
        ASSERT_TRUE(signature);
        EXPECT_TRUE(signature->accepts(call.args));
    }
}

TEST(NativeBridge, MissingJavaSideIsSilentAndAnswersFalse) {
    auto bridge = std::make_shared<RecordingBridge>();
    kb::ScopedPlatformBridge installed(bridge);
    kbtest::LogCapture log;
    for (const auto& expected : everyCall()) {
        // Their lambdas expect true, which a bridge without methods cannot give.
        if (std::holds_alternative<bool>(expected.answer)) continue;  // checked below for false
        expected.call();
    }
    EXPECT_FALSE(kobrisk::copyFile("database/gamedb", "/tmp/x/gamedb"));
    EXPECT_FALSE(kobrisk::GameServiceHelper::unlockAchievement_helper("ID_A"));
    EXPECT_FALSE(kobrisk::GameServiceHelper::incrementAchievement_helper("ID_B", 1, 1.0f));
    EXPECT_TRUE(log.lines().empty());
    // The calls were still attempted: they reached the bridge and found no method there.
    for (const auto& call : bridge->calls) EXPECT_FALSE(call.found) << call.methodName;
}

TEST(NativeBridge, BooleanAnswersAreTakenAsGiven) {
    auto bridge = std::make_shared<RecordingBridge>();
    kb::ScopedPlatformBridge installed(bridge);
    bridge->provide(kApp, "copyFile", "(Ljava/lang/String;Ljava/lang/String;)Z", false);
    bridge->provide(kGames, "unlockAchievement", "(Ljava/lang/String;)Z", false);
    EXPECT_FALSE(kobrisk::copyFile("a", "b"));
    EXPECT_FALSE(kobrisk::GameServiceHelper::unlockAchievement_helper("ID"));
    EXPECT_FALSE(kobrisk::copyFile(nullptr, "b"));
    // Three calls were made above, but only the first copyFile and unlockAchievement are recorded.
    EXPECT_EQ(bridge->calls.size(), 2u);  // a null path never reaches the platform
}

// Swaps in a clock the test controls, because the draw depends on the current whole second. bridge
// is declared before installed, which needs it at construction.
class InterstitialRate : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<kb::VirtualClock>();
        // Must run before the swap, while the global clock still gives the earlier time. It is a
        // new virtual clock holding that reading, not the earlier clock object, and TearDown
        // installs it.
        previous = std::make_shared<kb::VirtualClock>(kb::Clock::get().now());
        kb::Clock::set(clock);
        bridge->provide(kAdmob, "showInterstitialAd", "()V");
    }
    void TearDown() override { kb::Clock::set(previous); }
    size_t adsShown() const { return bridge->callsOf("showInterstitialAd").size(); }
    // The draw the C library's generator makes for a given whole second.
    static long drawFor(double seconds) {
        srand48(static_cast<long>(seconds));
        return lrand48() % 100;
    }

    std::shared_ptr<kb::VirtualClock> clock;
    std::shared_ptr<kb::VirtualClock> previous;
    std::shared_ptr<RecordingBridge> bridge = std::make_shared<RecordingBridge>();
    kb::ScopedPlatformBridge installed{bridge};
};

TEST_F(InterstitialRate, SameSecondDrawsTheSameNumber) {
    for (int second = 0; second < 40; ++second) {
        clock->setNow(1767225600.0 + second);
        bridge->clearCalls();
        kobrisk::showInterstitialAdWithRate(50);
        clock->advance(0.9);  // still the same whole second
        kobrisk::showInterstitialAdWithRate(50);
        size_t shown = adsShown();
        // Both calls share a draw, so they show an ad together or not at all; a count of 1 would
        // mean that the second call drew a new number.
        EXPECT_TRUE(shown == 0 || shown == 2) << "second " << second;
        EXPECT_EQ(shown == 2, drawFor(1767225600.0 + second) < 50) << "second " << second;
    }
}

// An ad shows when the draw is strictly below the rate. With a draw of 37, rate 37 shows nothing
// and 37.5 shows one, so the rate must not be cut to an integer first. The largest draw is 99, so
// 99.5 always shows; the smallest is 0, so rates of 0 and below never do.
TEST_F(InterstitialRate, RateBoundsAndTheDrawThreshold) {
    int seen[2] = {0, 0};
    for (int second = 0; second < 60; ++second) {
        double now = 1767225600.0 + second * 7;
        clock->setNow(now);
        long draw = drawFor(now);
        struct Case {
            float rate;
            bool shown;
        } cases[] = {{0.0f, false},
                     {100.0f, true},
                     {99.5f, true},
                     {static_cast<float>(draw), false},
                     {static_cast<float>(draw) + 0.5f, true},
                     {-5.0f, false}};
        for (const auto& c : cases) {
            bridge->clearCalls();
            kobrisk::showInterstitialAdWithRate(c.rate);
            EXPECT_EQ(adsShown(), c.shown ? 1u : 0u) << "draw " << draw << " rate " << c.rate;
        }
        // Counts draws below 50 and the rest separately.
        ++seen[draw < 50 ? 0 : 1];
    }
    // Both halves of the range occurred, so the table above exercised real draws.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

// With no bridge, copyFile looks the source up through FileUtils: the asset root, then the search
// path "sd", then the name, giving sd/database/gamedb under the temporary directory.
TEST(NativeBridge, WithoutAnInstalledBridgeTheDesktopStillCopiesAssets) {
    // A bridge left behind by another test would receive the calls and make the results below
    // meaningless.
    ASSERT_EQ(kb::PlatformBridge::getInstalled(), nullptr);
    std::string assets = kbtest::makeTempDir("kobrisk-assets");
    std::string out = kbtest::makeTempDir("kobrisk-out");
    std::filesystem::create_directories(assets + "/sd/database");
    std::ofstream(assets + "/sd/database/gamedb", std::ios::binary) << "SQLite format 3";
    auto& files = kb::FileUtils::getInstance();
    auto previousRoot = files.getAssetRoot();
    files.setAssetRoot(assets);
    files.setSearchPaths({"sd"});

    // The data layer copies from worker threads too.
    std::vector<std::thread> workers;
    // Each worker writes its own element and its own output file, so no lock is needed; the joins
    // come before the results are read.
    bool results[4] = {};
    for (int i = 0; i < 4; ++i)
        workers.emplace_back(
            [&, i] { results[i] = kobrisk::copyFile("database/gamedb", (out + "/copy" + std::to_string(i)).c_str()); });
    for (auto& w : workers) w.join();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(results[i]);
        std::ifstream in(out + "/copy" + std::to_string(i), std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content, "SQLite format 3");
    }
    EXPECT_FALSE(kobrisk::copyFile("database/missing", (out + "/missing").c_str()));
    // A failed copy must not leave an empty target that later code could take for a real database.
    EXPECT_FALSE(std::filesystem::exists(out + "/missing"));
    // Nothing else exists without a host.
    kobrisk::showToast("nobody listens");

    files.setAssetRoot(previousRoot);
    files.setSearchPaths({});
}

}  // namespace

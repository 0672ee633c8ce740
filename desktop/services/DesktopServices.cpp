/*
 * Answers the game's platform calls on the desktop with handlers registered under the Android
 * class names, method names and signatures. The first install() builds the registry and hands it
 * to the platform bridge; a call then reaches a lambda, which either works on the shared State or,
 * for ads and file copies, needs none. What the player should see goes into the toast queue or the
 * overlay, and the host's per-frame update() moves both forward. The game service keeps its own
 * data and lock, and is only asked for text when an overlay opens.
 */
#include "services/DesktopServices.h"

#include <SDL.h>

#include <mutex>

#include "core/Log.h"
#include "services/AchievementManager.h"
#include "services/PlatformCall.h"

namespace kobrisk::desktop {

namespace {
constexpr const char* kTag = "desktop-services";
// Signatures in JNI descriptor form: argument types in parentheses, then the return type. kCopy,
// for example, takes two strings and returns a boolean (Z), while kVoid takes nothing and returns
// nothing (V).
constexpr const char* kVoid = "()V";
constexpr const char* kString = "(Ljava/lang/String;)V";
constexpr const char* kTwoStrings = "(Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char* kCopy = "(Ljava/lang/String;Ljava/lang/String;)Z";

// The index is not range-checked, and std::get throws when the value holds another type, so each
// handler may only read positions and types that its registered signature declares.
const std::string& stringArg(const std::vector<kb::PlatformValue>& args, size_t i) {
    return std::get<std::string>(args[i]);
}
}  // namespace

// Everything the handlers work on, held by shared_ptr so that it can outlive the DesktopServices
// object while a registry still holds handlers. The mutex here guards recordedShares and catalog.
struct DesktopServices::State {
    explicit State(const std::string& file) : gameService(file) {}

    ToastQueue toasts;
    ServiceOverlay overlay;
    UrlOpener urls;
    GameServiceStandIn gameService;
    mutable std::mutex mutex;
    std::vector<std::string> recordedShares;
    std::function<std::vector<AchievementInfo>()> catalog = &DesktopServices::gameAchievementCatalog;

    void share(const std::string& text, const std::string& imagePath) {
        if (!imagePath.empty()) KB_LOGI(kTag, "share: no image attachment on the desktop (%s)", imagePath.c_str());
        // SDL's clipboard belongs to the video subsystem, so that is checked first.
        // SDL_SetClipboardText returns 0 on success; a failure falls through to recording the
        // text, so no share is lost.
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(text.c_str()) == 0) {
            toasts.push(SHARE_COPIED_TOAST);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            recordedShares.push_back(text);
        }
        KB_LOGI(kTag, "share: %s", text.c_str());
        toasts.push(SHARE_RECORDED_TOAST);
    }

    void showAchievements() {
        std::vector<AchievementInfo> names;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The catalog runs with the mutex held, so it must not call getRecordedShares() or
            // setAchievementCatalog(), which lock the same mutex. An empty function leaves names
            // empty, and recorded achievements are then listed by id.
            if (catalog) names = catalog();
        }
        overlay.show("Achievements", gameService.describeAchievements(names));
    }
};

DesktopServices::DesktopServices(const std::string& gameServiceFile)
    : state(std::make_shared<State>(gameServiceFile)) {}

DesktopServices::~DesktopServices() { uninstall(); }

void DesktopServices::install() {
    // Built once and reused, so installing again after an uninstall puts back the same registry,
    // and uninstall() can recognise it by pointer.
    if (!registry) {
        registry = std::make_shared<kb::PlatformMethodRegistry>();
        registerStandIns(*registry);
    }
    kb::PlatformBridge::install(registry);
}

void DesktopServices::uninstall() {
    if (!registry) return;
    // Only take ours out; someone may have installed another bridge since.
    auto current = kb::PlatformBridge::getInstalled();
    if (current == registry) kb::PlatformBridge::install(nullptr);
}

void DesktopServices::registerStandIns(kb::PlatformMethodRegistry& methodRegistry) {
    using Args = std::vector<kb::PlatformValue>;
    using kb::PlatformValue;
    // The lambdas capture this pointer and not `this`, so they stay valid after the
    // DesktopServices object is destroyed. State holds no reference back to the registry, which
    // would form a cycle and keep both alive forever.
    std::shared_ptr<State> shared = state;
    const std::string app = platformclass::APP_WRAPPER;
    const std::string admob = platformclass::ADMOB_HELPER;
    const std::string facebook = platformclass::FACEBOOK_AD_HELPER;
    const std::string games = platformclass::GAME_SERVICE_HELPER;

    methodRegistry.registerStaticMethod(app, "showToast", kString, [shared](const Args& a) -> PlatformValue {
        shared->toasts.push(stringArg(a, 0));
        return {};
    });
    methodRegistry.registerStaticMethod(app, "showShareDialog", kTwoStrings, [shared](const Args& a) -> PlatformValue {
        shared->share(stringArg(a, 0), stringArg(a, 1));
        return {};
    });
    methodRegistry.registerStaticMethod(app, "openURL", kString, [shared](const Args& a) -> PlatformValue {
        shared->urls.open(stringArg(a, 0));
        return {};
    });
    methodRegistry.registerStaticMethod(app, "copyFile", kCopy, [](const Args& a) -> PlatformValue {
        return copyAssetOutOfPackage(stringArg(a, 0), stringArg(a, 1));
    });

    // Builds one logging handler per ad method. The label is captured by value because the handler
    // outlives this call.
    auto noAd = [](std::string what) {
        return [what](const Args&) -> PlatformValue {
            KB_LOGI(kTag, "%s: no ads on the desktop", what.c_str());
            return {};
        };
    };
    methodRegistry.registerStaticMethod(admob, "showBannerAd", kVoid, noAd("AdmobHelper.showBannerAd"));
    methodRegistry.registerStaticMethod(admob, "hideBannerAd", kVoid, noAd("AdmobHelper.hideBannerAd"));
    methodRegistry.registerStaticMethod(admob, "showInterstitialAd", kVoid, noAd("AdmobHelper.showInterstitialAd"));
    methodRegistry.registerStaticMethod(facebook, "showInterstitialAd", kVoid,
                                        noAd("FacebookAdHelper.showInterstitialAd"));

    methodRegistry.registerStaticMethod(
        games, "unlockAchievement", "(Ljava/lang/String;)Z",
        [shared](const Args& a) -> PlatformValue { return shared->gameService.unlockAchievement(stringArg(a, 0)); });
    methodRegistry.registerStaticMethod(
        games, "incrementAchievement", "(Ljava/lang/String;I)Z", [shared](const Args& a) -> PlatformValue {
            return shared->gameService.incrementAchievement(stringArg(a, 0), std::get<int32_t>(a[1]));
        });
    methodRegistry.registerStaticMethod(games, "submitScoreToLeaderBoard", "(I)V",
                                        [shared](const Args& a) -> PlatformValue {
                                            shared->gameService.submitScore(std::get<int32_t>(a[0]));
                                            return {};
                                        });
    methodRegistry.registerStaticMethod(games, "showLeaderBoard", kVoid, [shared](const Args&) -> PlatformValue {
        shared->overlay.show("Leaderboard", shared->gameService.describeLeaderboard());
        return {};
    });
    methodRegistry.registerStaticMethod(games, "showAchievements", kVoid, [shared](const Args&) -> PlatformValue {
        shared->showAchievements();
        return {};
    });
}

void DesktopServices::update(float dt) {
    state->toasts.update(dt);
    state->overlay.update(dt);
    state->urls.reapChildren();
}

ToastQueue& DesktopServices::getToasts() { return state->toasts; }
ServiceOverlay& DesktopServices::getOverlay() { return state->overlay; }
UrlOpener& DesktopServices::getUrlOpener() { return state->urls; }
GameServiceStandIn& DesktopServices::getGameService() { return state->gameService; }

std::vector<std::string> DesktopServices::getRecordedShares() const {
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->recordedShares;
}

void DesktopServices::setAchievementCatalog(std::function<std::vector<AchievementInfo>()> catalog) {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->catalog = std::move(catalog);
}

std::vector<AchievementInfo> DesktopServices::gameAchievementCatalog() {
    auto* manager = AchievementManager::getInstance();
    std::vector<AchievementInfo> catalog;
    // One-shot achievements get target 0 and counting ones their real target;
    // describeAchievements() picks the line format by that number, so a counting achievement needs
    // a target above 0 to show progress.
    for (const auto& title : manager->getNonIncrementalAchievementTitleList())
        catalog.push_back({manager->getNonIncrementalAchievementIDByTitle(title), title, 0});
    for (const auto& title : manager->getIncrementalAchievementTitleList())
        catalog.push_back(
            {manager->getIncrementalAchievementIDByTitle(title), title, manager->getTargetValueOfAchievement(title)});
    return catalog;
}

}  // namespace kobrisk::desktop

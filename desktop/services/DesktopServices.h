#pragma once
// The desktop's stand-ins for the Android side: the same classes, methods and signatures the game
// calls through the platform bridge, doing what a desktop player expects.
//
//   AppWrapper.showToast         a toast over the game for two seconds (ToastQueue)
//   AppWrapper.showShareDialog   the text goes to the clipboard (with an SDL video subsystem up),
//                                else it is recorded; a toast says which
//   AppWrapper.openURL           the default browser (interactive game only), else recorded
//   AppWrapper.copyFile          copies a file from the assets (search paths) to a path
//   AdmobHelper.*, FacebookAdHelper.showInterstitialAd
//                                nothing to show: one log line each
//   MGoogleGameServiceHelper.*   unlocks, steps and scores kept in "GameService.json" in the
//                                writable directory; showAchievements/showLeaderBoard fill the
//                                overlay (ServiceOverlay)
//
// The host installs them once, calls update(dt) every frame and draws the toast and the overlay.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/PlatformMethodRegistry.h"
#include "services/GameServiceStandIn.h"
#include "services/ServiceOverlay.h"
#include "services/ToastQueue.h"
#include "services/UrlOpener.h"

namespace kobrisk::desktop {

class DesktopServices {
public:
    /// `gameServiceFile` "" keeps the game service in the writable directory.
    explicit DesktopServices(const std::string& gameServiceFile = std::string());
    ~DesktopServices();
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    /// Makes these stand-ins the platform bridge (until uninstall or destruction).
    void install();
    void uninstall();
    /// Adds every stand-in to a registry; the registry keeps the models alive.
    void registerStandIns(kb::PlatformMethodRegistry& registry);

    /// Advances the toast and the overlay by the frame's dt seconds and collects finished launchers.
    void update(float dt);

    ToastQueue& getToasts();
    ServiceOverlay& getOverlay();
    UrlOpener& getUrlOpener();
    GameServiceStandIn& getGameService();
    /// Share texts that could not go to a clipboard, oldest first.
    std::vector<std::string> getRecordedShares() const;

    /// Names the achievements in the overlay; by default the game's achievement list.
    void setAchievementCatalog(std::function<std::vector<AchievementInfo>()> catalog);
    /// The game's achievements with their ids and targets.
    static std::vector<AchievementInfo> gameAchievementCatalog();

    /// The toast after a share.
    static constexpr const char* SHARE_COPIED_TOAST = "Share text copied to the clipboard";
    static constexpr const char* SHARE_RECORDED_TOAST = "Share text recorded (no clipboard here)";

private:
    struct State;
    std::shared_ptr<State> state;
    std::shared_ptr<kb::PlatformMethodRegistry> registry;
};

}  // namespace kobrisk::desktop

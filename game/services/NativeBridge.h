#pragma once
// Calls into the platform side of the application (ads, toast, share sheet, browser, asset copy).
// Each looks up one static method of a platform class and calls it; a missing class or method is
// silent (nothing happens; copyFile returns false). The calls go through kb::PlatformBridge; on
// the desktop, with no bridge installed, copyFile still copies out of the assets folder.

#include <string>

namespace kobrisk {

void showBannerAd();
void hideBannerAd();
void showInterstitialAd();
/// Shows an interstitial with a chance of ratePercent in 100 (reseeded from the clock each call).
void showInterstitialAdWithRate(float ratePercent);
void showToast(const std::string& text);
void showShareDialog(const std::string& text, const std::string& imagePath);
void openURL(const std::string& url);
/// Copies a packaged asset (path relative to the assets) to a file path; false when it cannot.
/// Safe from worker threads.
bool copyFile(const char* from, const char* to);

namespace facebookAd {
void showInterstitialAd();
}

}  // namespace kobrisk

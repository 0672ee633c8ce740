// Temporary desktop-only bridge: the asset copy works, everything else does nothing yet.
#include "services/NativeBridge.h"

#include "core/FileUtils.h"

namespace kobrisk {

void showBannerAd() {}
void hideBannerAd() {}
void showInterstitialAd() {}
void showInterstitialAdWithRate(float) {}
void showToast(const std::string&) {}
void showShareDialog(const std::string&, const std::string&) {}
void openURL(const std::string&) {}

bool copyFile(const char* from, const char* to) {
    if (!from || !to) return false;
    std::string source = kb::FileUtils::getInstance().fullPathForFilename(from);
    return !source.empty() && kb::FileUtils::copyFile(source, to);
}

namespace facebookAd {
void showInterstitialAd() {}
}

}  // namespace kobrisk

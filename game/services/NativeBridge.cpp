#include "services/NativeBridge.h"

#include <cmath>
#include <cstdlib>

#include "core/Clock.h"
#include "services/PlatformCall.h"

namespace kobrisk {

using platformclass::ADMOB_HELPER;
using platformclass::APP_WRAPPER;
using platformclass::FACEBOOK_AD_HELPER;

void showBannerAd() { callPlatformStatic(ADMOB_HELPER, "showBannerAd", "()V"); }

void hideBannerAd() { callPlatformStatic(ADMOB_HELPER, "hideBannerAd", "()V"); }

void showInterstitialAd() { callPlatformStatic(ADMOB_HELPER, "showInterstitialAd", "()V"); }

void showInterstitialAdWithRate(float ratePercent) {
    // Reseeded from the whole second on every call: two calls within one second draw the same
    // number, so a pair of quick requests shows both ads or neither.
    srand48(static_cast<long>(std::floor(kb::Clock::get().now())));
    long draw = lrand48() % 100;
    if (static_cast<float>(draw) < ratePercent) showInterstitialAd();
}

void showToast(const std::string& text) {
    callPlatformStatic(APP_WRAPPER, "showToast", "(Ljava/lang/String;)V", {text});
}

void showShareDialog(const std::string& text, const std::string& imagePath) {
    callPlatformStatic(APP_WRAPPER, "showShareDialog", "(Ljava/lang/String;Ljava/lang/String;)V", {text, imagePath});
}

void openURL(const std::string& url) { callPlatformStatic(APP_WRAPPER, "openURL", "(Ljava/lang/String;)V", {url}); }

bool copyFile(const char* from, const char* to) {
    if (!from || !to) return false;
    return callPlatformStaticBoolean(APP_WRAPPER, "copyFile", "(Ljava/lang/String;Ljava/lang/String;)Z",
                                     {std::string(from), std::string(to)});
}

namespace facebookAd {
void showInterstitialAd() { callPlatformStatic(FACEBOOK_AD_HELPER, "showInterstitialAd", "()V"); }
}  // namespace facebookAd

}  // namespace kobrisk

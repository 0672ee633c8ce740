package com.velmora.kobrisk;

import android.app.Activity;

/**
 * Banner and interstitial ads. The skeleton keeps the calls the native side makes; the ad
 * network's SDK (and its application id, a build setting) is wired in here.
 */
public final class AdmobHelper {
    private static Activity activity;

    private AdmobHelper() {}

    static void init(Activity owner) { activity = owner; }

    public static void showBannerAd() {
        if (activity == null) return;
        activity.runOnUiThread(() -> { /* show the banner view */ });
    }

    public static void hideBannerAd() {
        if (activity == null) return;
        activity.runOnUiThread(() -> { /* hide the banner view */ });
    }

    public static void showInterstitialAd() {
        if (activity == null) return;
        activity.runOnUiThread(() -> { /* show a loaded interstitial, then load the next */ });
    }
}

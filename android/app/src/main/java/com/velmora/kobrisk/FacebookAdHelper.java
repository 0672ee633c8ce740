package com.velmora.kobrisk;

import android.app.Activity;

/** The second interstitial ad network; its SDK is wired in here. */
public final class FacebookAdHelper {
    private static Activity activity;

    private FacebookAdHelper() {}

    static void init(Activity owner) { activity = owner; }

    public static void showInterstitialAd() {
        if (activity == null) return;
        activity.runOnUiThread(() -> { /* show a loaded interstitial, then load the next */ });
    }
}

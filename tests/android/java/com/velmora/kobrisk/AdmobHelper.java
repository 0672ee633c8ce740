package com.velmora.kobrisk;

import com.velmora.kobrisk.standin.Calls;

/** Stand-in: records each call. */
public final class AdmobHelper {
    private AdmobHelper() {}

    public static void showBannerAd() { Calls.record("AdmobHelper.showBannerAd"); }

    public static void hideBannerAd() { Calls.record("AdmobHelper.hideBannerAd"); }

    public static void showInterstitialAd() { Calls.record("AdmobHelper.showInterstitialAd"); }
}

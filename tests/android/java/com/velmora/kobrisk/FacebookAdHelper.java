package com.velmora.kobrisk;

import com.velmora.kobrisk.standin.Calls;

/** Stand-in: records each call. */
public final class FacebookAdHelper {
    private FacebookAdHelper() {}

    public static void showInterstitialAd() { Calls.record("FacebookAdHelper.showInterstitialAd"); }
}

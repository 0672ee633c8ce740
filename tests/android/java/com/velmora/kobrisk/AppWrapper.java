package com.velmora.kobrisk;

import com.velmora.kobrisk.standin.Calls;

/** Stand-in: records each call; copyFile answers what the test set. */
public final class AppWrapper {
    private AppWrapper() {}

    public static void showToast(String text) { Calls.record("AppWrapper.showToast", text); }

    public static void showShareDialog(String text, String imagePath) {
        Calls.record("AppWrapper.showShareDialog", text, imagePath);
    }

    public static void openURL(String url) { Calls.record("AppWrapper.openURL", url); }

    public static boolean copyFile(String from, String to) {
        Calls.record("AppWrapper.copyFile", from, to);
        return Calls.answer("AppWrapper.copyFile");
    }
}

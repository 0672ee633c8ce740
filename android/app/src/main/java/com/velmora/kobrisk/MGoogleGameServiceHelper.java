package com.velmora.kobrisk;

import android.app.Activity;

/**
 * Achievements and the leaderboard of the game service. The skeleton answers false (not
 * accepted) until the service's SDK is wired in: the native side then keeps the progress and
 * sends it again later. The service's ids are build settings.
 */
public final class MGoogleGameServiceHelper {
    private static Activity activity;
    private static boolean signedIn;

    private MGoogleGameServiceHelper() {}

    static void init(Activity owner) { activity = owner; }

    /** True when the service accepted the unlock. */
    public static boolean unlockAchievement(String id) {
        if (activity == null || !signedIn || id == null || id.isEmpty()) return false;
        return false;  // the service's unlock call goes here
    }

    /** True when the service accepted the steps. */
    public static boolean incrementAchievement(String id, int steps) {
        if (activity == null || !signedIn || id == null || id.isEmpty() || steps <= 0) return false;
        return false;  // the service's increment call goes here
    }

    public static void submitScoreToLeaderBoard(int score) {
        if (activity == null || !signedIn) return;
        // the service's leaderboard submit goes here
    }

    public static void showLeaderBoard() {
        if (activity == null) return;
        activity.runOnUiThread(() -> { /* start the leaderboard screen, signing in first when needed */ });
    }

    public static void showAchievements() {
        if (activity == null) return;
        activity.runOnUiThread(() -> { /* start the achievements screen, signing in first when needed */ });
    }

    /** Called by the sign-in flow once the player is signed in. */
    static void onSignedIn() {
        signedIn = true;
        nativeOnSignInSuccess();
    }

    /** Implemented by the native library. */
    public static native void nativeOnSignInSuccess();
}

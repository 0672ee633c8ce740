package com.velmora.kobrisk;

import com.velmora.kobrisk.standin.Calls;

/** Stand-in: records each call; the calls that answer return what the test set. */
public final class MGoogleGameServiceHelper {
    private MGoogleGameServiceHelper() {}

    public static boolean unlockAchievement(String id) {
        Calls.record("MGoogleGameServiceHelper.unlockAchievement", id);
        return Calls.answer("MGoogleGameServiceHelper.unlockAchievement");
    }

    public static boolean incrementAchievement(String id, int steps) {
        Calls.record("MGoogleGameServiceHelper.incrementAchievement", id, steps);
        return Calls.answer("MGoogleGameServiceHelper.incrementAchievement");
    }

    public static void submitScoreToLeaderBoard(int score) {
        Calls.record("MGoogleGameServiceHelper.submitScoreToLeaderBoard", score);
    }

    public static void showLeaderBoard() { Calls.record("MGoogleGameServiceHelper.showLeaderBoard"); }

    public static void showAchievements() { Calls.record("MGoogleGameServiceHelper.showAchievements"); }

    /** Implemented by the native library. */
    public static native void nativeOnSignInSuccess();
}

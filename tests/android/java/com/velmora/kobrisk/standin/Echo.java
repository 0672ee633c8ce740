package com.velmora.kobrisk.standin;

/** Results of every kind the bridge carries back, computed from the arguments. */
public final class Echo {
    private Echo() {}

    public static int sum(int a, int b) { return a + b; }

    public static float scale(float x, int by) { return x * by; }

    public static boolean flip(boolean value) { return !value; }

    /** Reverses by code point: a surrogate pair stays a pair. */
    public static String reverse(String text) { return new StringBuilder(text).reverse().toString(); }

    public static String nothing() { return null; }

    public static int fail(int code) { throw new IllegalArgumentException("code " + code); }
}

package com.velmora.kobrisk.standin;

import java.util.HashMap;
import java.util.HashSet;
import java.util.Map;
import java.util.Set;

/**
 * What the stand-ins of the application's Java classes were asked to do. Each stand-in method
 * records one line "Class.method(arguments)"; a string argument is written with its UTF-16 length
 * and its count of code points, so a character outside the basic plane shows as "[2/1]" only when
 * it arrived as one surrogate pair. The native test reads and steers it through the bridge.
 */
public final class Calls {
    private static final StringBuilder log = new StringBuilder();
    private static final Map<String, Boolean> answers = new HashMap<>();
    private static final Set<String> failing = new HashSet<>();
    private static Thread lastCaller;

    private Calls() {}

    /** Records a call; throws afterwards when the test asked this call to fail. */
    public static synchronized void record(String call, Object... args) {
        log.append(call).append('(');
        for (int i = 0; i < args.length; ++i) {
            if (i > 0) log.append(", ");
            log.append(describe(args[i]));
        }
        log.append(")\n");
        lastCaller = Thread.currentThread();
        if (failing.remove(call)) throw new IllegalStateException(call + " fails on purpose");
    }

    /** The answer the test set for a call that returns a boolean (false by default). */
    public static synchronized boolean answer(String call) {
        Boolean value = answers.get(call);
        return value != null && value;
    }

    private static String describe(Object arg) {
        if (arg == null) return "null";
        if (arg instanceof String) {
            String text = (String) arg;
            return "\"" + text + "\"[" + text.length() + "/" + text.codePointCount(0, text.length()) + "]";
        }
        return String.valueOf(arg);
    }

    /** The lines recorded since the last take, and a fresh start. */
    public static synchronized String take() {
        String lines = log.toString();
        log.setLength(0);
        return lines;
    }

    public static synchronized void setAnswer(String call, boolean value) { answers.put(call, value); }

    /** The next call of "Class.method" throws an IllegalStateException once it is recorded. */
    public static synchronized void failNext(String call) { failing.add(call); }

    /** Whether the Java thread of the last recorded call still runs (a detached native thread does not). */
    public static synchronized boolean lastCallerAlive() { return lastCaller != null && lastCaller.isAlive(); }

    public static synchronized void reset() {
        log.setLength(0);
        answers.clear();
        failing.clear();
        lastCaller = null;
    }
}

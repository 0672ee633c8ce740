package com.velmora.kobrisk;

import android.app.Activity;
import android.content.Intent;
import android.net.Uri;
import android.util.Log;
import android.widget.Toast;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

/**
 * Toast, share sheet, browser and the copy of a packaged asset, called by the native library on
 * its own thread. Anything that touches views moves to the UI thread.
 */
public final class AppWrapper {
    private static final String TAG = "AppWrapper";
    private static Activity activity;

    private AppWrapper() {}

    static void init(Activity owner) { activity = owner; }

    public static void showToast(final String text) {
        final Activity owner = activity;
        if (owner == null) return;
        owner.runOnUiThread(() -> Toast.makeText(owner, text, Toast.LENGTH_SHORT).show());
    }

    /** `imagePath` may be empty: the text is shared alone. */
    public static void showShareDialog(final String text, final String imagePath) {
        final Activity owner = activity;
        if (owner == null) return;
        owner.runOnUiThread(() -> {
            Intent send = new Intent(Intent.ACTION_SEND);
            send.setType("text/plain");
            send.putExtra(Intent.EXTRA_TEXT, text);
            // TODO: attach imagePath through a FileProvider once the game shares screenshots.
            owner.startActivity(Intent.createChooser(send, null));
        });
    }

    public static void openURL(final String url) {
        final Activity owner = activity;
        if (owner == null) return;
        owner.runOnUiThread(() -> {
            try {
                owner.startActivity(new Intent(Intent.ACTION_VIEW, Uri.parse(url)));
            } catch (RuntimeException e) {
                Log.w(TAG, "no application opens " + url, e);
            }
        });
    }

    /**
     * Copies `from` (a path inside the APK's assets) to the file `to`, through a temporary file
     * beside it, so an interrupted copy never leaves a half-written database. Runs on the caller's
     * thread; false when anything fails.
     */
    public static boolean copyFile(String from, String to) {
        Activity owner = activity;
        if (owner == null || from == null || to == null || from.isEmpty() || to.isEmpty()) return false;
        File target = new File(to);
        File partial = new File(to + ".part");
        try (InputStream in = owner.getAssets().open(from);
             OutputStream out = new FileOutputStream(partial)) {
            byte[] buffer = new byte[64 * 1024];
            for (int n; (n = in.read(buffer)) > 0;) out.write(buffer, 0, n);
        } catch (IOException e) {
            Log.w(TAG, "copyFile " + from + " -> " + to + " failed", e);
            partial.delete();
            return false;
        }
        return partial.renameTo(target);
    }
}

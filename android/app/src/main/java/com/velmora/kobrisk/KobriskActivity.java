package com.velmora.kobrisk;

import android.os.Bundle;

import org.libsdl.app.SDLActivity;

/**
 * The game's only activity. SDL's activity owns the window, the GL surface, input and the native
 * thread that runs SDL_main in libkobrisk.so; this class names the libraries and hands itself to
 * the helpers the native side calls.
 */
public class KobriskActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        // SDL2 is shared; SDL2_image, SDL2_ttf, SDL2_mixer and the game are linked into libkobrisk.so.
        return new String[] {"SDL2", "kobrisk"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);  // loads the libraries; SDL_main starts later
        if (mBrokenLibraries) return;  // SDL shows its own error dialog
        nativeInit();
        AppWrapper.init(this);
        AdmobHelper.init(this);
        FacebookAdHelper.init(this);
        MGoogleGameServiceHelper.init(this);
    }

    /** The library's start entry (jni/ActivityGlue.cpp): keeps this activity's class loader. */
    private native void nativeInit();
}

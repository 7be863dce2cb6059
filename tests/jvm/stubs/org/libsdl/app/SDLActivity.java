package org.libsdl.app;

import android.app.Activity;

// Compile-time stand-in for SDL2's Java glue (android-project/app/src/main/java/org/libsdl/app/).
public class SDLActivity extends Activity {
    protected String[] getLibraries() { return new String[0]; }
}

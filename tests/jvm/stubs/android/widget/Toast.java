package android.widget;

import android.content.Context;

// Compile-time stand-in for the Android SDK class (tests/jvm checks that the guide's classes compile).
public class Toast {
    public static final int LENGTH_SHORT = 0;
    public static Toast makeText(Context context, CharSequence text, int duration) {
        throw new UnsupportedOperationException();
    }
    public void show() {}
}

package android.app;

import android.content.Context;
import android.os.Bundle;

// Compile-time stand-in for the Android SDK class (tests/jvm checks that the guide's classes compile).
public class Activity extends Context {
    protected void onCreate(Bundle savedInstanceState) {}
    public final void runOnUiThread(Runnable action) { throw new UnsupportedOperationException(); }
    public void finish() {}
}

package android.content;

import java.io.File;

// Compile-time stand-in for the Android SDK class (tests/jvm checks that the guide's classes compile).
public class Context {
    public File getFilesDir() { throw new UnsupportedOperationException(); }
    public ContentResolver getContentResolver() { throw new UnsupportedOperationException(); }
}

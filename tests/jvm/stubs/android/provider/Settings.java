package android.provider;

import android.content.ContentResolver;

// Compile-time stand-in for the Android SDK class (tests/jvm checks that the guide's classes compile).
public final class Settings {
    public static final class Secure {
        public static final String ANDROID_ID = "android_id";
        public static String getString(ContentResolver resolver, String name) {
            throw new UnsupportedOperationException();
        }
    }
}

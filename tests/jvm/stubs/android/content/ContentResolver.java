package android.content;

// Compile-time stand-in for the Android SDK class (tests/jvm checks that the guide's classes compile).
public class ContentResolver {}

package com.pallantero.game.skylarken;

// Test-only natives standing in for the engine side of the bridge.
final class BridgeProbe {
    static native void captureLog();
    static native String logText();
    static native void createApp();
    static native void destroyApp();
    static native String state();
    static native String callHost(String name);
    static native void upNameBytes(byte[] bytes);
    static native String callHostFromNativeThread();
    // Back keys the engine's key dispatcher delivered since createApp.
    static native int backKeys();
    // Runs one engine frame and tells whether the engine has ended.
    static native boolean frameEnds();

    private BridgeProbe() {}
}

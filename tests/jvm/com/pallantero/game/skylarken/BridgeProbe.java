package com.pallantero.game.skylarken;

// Test-only natives: they start the game through the library's public API and make its calls into the host.
final class BridgeProbe {
    static native void captureLog();
    static native String logText();
    // An application that only holds the app state, writing its settings into dataDir.
    static native void createApp(String dataDir);
    // The game itself on its assets, logic only; false when it did not start.
    static native boolean startGame(String dataDir, String assetsDir);
    // Stops what createApp or startGame started; false when its settings could not be written.
    static native boolean destroyApp();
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

package com.pallantero.game.skylarken;

import java.util.ArrayList;
import java.util.List;

// The host layer as the native library sees it: the static methods it calls, which here only record their
// calls, and the native entries it exports.
public class SkyLarken {
    static final List<String> calls = new ArrayList<>();
    static String udid = "";
    static String appKey = "";
    static String enemyInfos = "";
    static String sharedPicturePath = "";
    // Name of a host method that throws instead of recording, to check the native side clears it.
    static String throwIn = "";
    private static final SkyLarken instance = new SkyLarken();

    static synchronized void record(String call) {
        if (!throwIn.isEmpty() && call.startsWith(throwIn)) {
            throw new IllegalStateException("host failure in " + throwIn);
        }
        calls.add(call);
    }

    static synchronized List<String> takeCalls() {
        List<String> out = new ArrayList<>(calls);
        calls.clear();
        return out;
    }

    public static String getUDID() { record("getUDID"); return udid; }
    public static String getAPPKEY() { record("getAPPKEY"); return appKey; }
    public static void doReactive(int code) { record("doReactive " + code); }
    public static void doReactiveToast(String text) { record("doReactiveToast " + text); }
    public static void doOpenMessage(int from) { record("doOpenMessage " + from); }
    public static void doOpenMessageVS(int coins, int from) { record("doOpenMessageVS " + coins + " " + from); }
    public static String getEnemyInfos() { record("getEnemyInfos"); return enemyInfos; }
    // Where the result screen saves the picture showShare shares: a file of the app's own storage.
    public static String getSharedPicturePath() { record("getSharedPicturePath"); return sharedPicturePath; }
    public static void upName(String name) { record("upName " + name); }
    public static void doRanking(int best, String name) { record("doRanking " + best + " " + name); }
    public static void doPKRanking(int level, String name) { record("doPKRanking " + level + " " + name); }
    public static void doOpenUrl() { record("doOpenUrl"); }
    public static void doOpenPKRank() { record("doOpenPKRank"); }
    public static void doOpenVSRank() { record("doOpenVSRank"); }
    public static void showShare() { record("showShare"); }
    public static SkyLarken getInstance() { record("getInstance"); return instance; }
    public void toQuitGame() { record("toQuitGame"); }

    public static native void openGameMessageBox(int arg);
    public static native void openResultMessageBox(int arg);
    public static native void goLeiDaV(int arg);
    public static native void reGoLeiDaV(int arg);
    public static native void goRevenge();
    public static native void reRevenge();
    public static native void checkVsMsg();
    public static native void updateMessageTag();
    public static native void SavePic();
    public static native void ShowAd();
    public static native void setMusicEnable(int enable);
    public static native void backPressed();
    public static native void quitGame();
}

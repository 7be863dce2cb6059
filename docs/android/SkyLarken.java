package com.pallantero.game.skylarken;

import android.app.Activity;
import android.provider.Settings;
import android.widget.Toast;
import java.io.File;

// The host class the game's library calls (its static methods, by these exact names and signatures) and
// whose native methods it exports. A minimal one: no pages of its own, no rankings, no sharing; replace
// the bodies with the app's own. Keep the class, its name and every method (see the R8 rules in
// docs/android.md).
public class SkyLarken {
    private static Activity activity;
    private static final SkyLarken instance = new SkyLarken();

    // Called by the activity before the game starts.
    public static void attach(Activity owner) {
        activity = owner;
    }

    // Called on the game's threads: each returns quickly.
    public static String getUDID() {
        return Settings.Secure.getString(activity.getContentResolver(), Settings.Secure.ANDROID_ID);
    }

    public static String getAPPKEY() {
        return "000000000000000000000000";
    }

    public static void doReactive(int code) {
        // "May the main menu / the result screen go online?": yes. A host with pages of its own checks
        // that its server answers first.
        if (code == 251) openGameMessageBox(1);
        if (code == 250) openResultMessageBox(1);
    }

    public static void doReactiveToast(String text) {
        activity.runOnUiThread(() -> Toast.makeText(activity, text, Toast.LENGTH_SHORT).show());
    }

    public static void doOpenMessage(int from) {}
    public static void doOpenMessageVS(int coins, int from) {}
    public static String getEnemyInfos() { return ""; }
    public static void upName(String name) {}
    public static void doRanking(int best, String name) {}
    public static void doPKRanking(int level, String name) {}
    public static void doOpenUrl() {}
    public static void doOpenPKRank() {}
    public static void doOpenVSRank() {}
    public static void showShare() {}

    // The app's own storage: the library cannot write /sdcard on API 29 and later.
    public static String getSharedPicturePath() {
        return new File(activity.getFilesDir(), "share.png").getPath();
    }

    public static SkyLarken getInstance() { return instance; }

    public void toQuitGame() {
        activity.runOnUiThread(activity::finish);
    }

    // What the app tells the game; each only stores a request the game picks up on its next frame.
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

package com.pallantero.game.skylarken;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;

// Loads the game's JNI library into this JVM and drives the bridge both ways: every native entry, checked
// against the app state it must change, and every call into the host, checked against what arrived here.
// Arguments: the game's JNI library, the test's probe library, the game's assets folder.
public final class BridgeTest {
    private static int failures = 0;

    private static void check(boolean ok, String what) {
        if (!ok) {
            failures++;
            System.out.println("FAIL " + what);
        }
    }

    private static void stateHas(String... parts) {
        String state = BridgeProbe.state();
        for (String part : parts) check(state.contains(part), "state has " + part + " in " + state);
    }

    private static void callsAre(List<String> actual, String... expected) {
        check(actual.equals(List.of(expected)), "host calls " + List.of(expected) + " but got " + actual);
    }

    public static void main(String[] args) throws Exception {
        System.load(args[0]);
        System.load(args[1]);
        BridgeProbe.captureLog();
        Path data = Files.createTempDirectory("skylarken-jvm");

        // Before the application object exists: storing entries are dropped with a log line, the sound
        // switch is kept for the start-up.
        SkyLarken.checkVsMsg();
        SkyLarken.setMusicEnable(0);
        check(BridgeProbe.logText().contains("host entry checkVsMsg before the application exists"),
              "early entry logged: " + BridgeProbe.logText());

        BridgeProbe.createApp(data.toString());
        stateHas("\"iMusicEnable\":0", "\"bCheckVsMsg\":false", "\"bOpenGameMsgBox\":false",
                 "\"iWorldRaceType\":0", "\"strEnemyInfos\":\"\"");

        SkyLarken.openGameMessageBox(1);
        stateHas("\"bOpenGameMsgBox\":true", "\"bGameMsgBoxArg\":true");
        SkyLarken.openResultMessageBox(0);
        stateHas("\"bOpenResultMsgBox\":true", "\"bResultMsgBoxArg\":false");
        SkyLarken.goLeiDaV(1);
        stateHas("\"iWorldRaceType\":1", "\"bGoLeiDaMain\":true", "\"bGoLeiDaResult\":false");
        SkyLarken.reGoLeiDaV(7);
        stateHas("\"iWorldRaceType\":2", "\"bGoLeiDaResult\":true");

        SkyLarken.takeCalls();
        SkyLarken.enemyInfos = "复仇者/dev-42/7/310/5/3/9";
        SkyLarken.goRevenge();
        stateHas("\"strEnemyInfos\":\"复仇者/dev-42/7/310/5/3/9\"", "\"bGoRevengeMain\":true",
                 "\"bGoRevengeResult\":false");
        SkyLarken.enemyInfos = "rival/dev-7/2/15/1/1/3";
        SkyLarken.reRevenge();
        stateHas("\"strEnemyInfos\":\"rival/dev-7/2/15/1/1/3\"", "\"bGoRevengeResult\":true");
        callsAre(SkyLarken.takeCalls(), "getEnemyInfos", "getEnemyInfos");

        // A storing entry may come on any host thread.
        Thread other = new Thread(SkyLarken::checkVsMsg);
        other.start();
        other.join();
        stateHas("\"bCheckVsMsg\":true");
        SkyLarken.updateMessageTag();
        stateHas("\"bUpdateMessageTag\":true");
        SkyLarken.SavePic();
        stateHas("\"bSavePic\":true", "\"bShowAd\":false");
        SkyLarken.ShowAd();
        stateHas("\"bShowAd\":true");
        SkyLarken.setMusicEnable(1);
        stateHas("\"iMusicEnable\":1");

        // Calls into the host, with a name outside ASCII and outside the BMP.
        String name = "云雀 Larkén 🐦";
        SkyLarken.udid = "udid-äö-🐦";
        SkyLarken.appKey = "0123456789abcdef01234567";
        SkyLarken.enemyInfos = "敵/x";
        SkyLarken.sharedPicturePath = "/data/user/0/app/files/分享.png";
        String answers = BridgeProbe.callHost(name);
        callsAre(SkyLarken.takeCalls(), "doReactive 2200", "doReactiveToast " + name + " toast",
                 "doOpenMessage 1", "doOpenMessageVS 120 0", "upName " + name, "doRanking 57 " + name,
                 "doPKRanking 9 " + name, "doOpenUrl", "doOpenPKRank", "doOpenVSRank", "showShare",
                 "getInstance", "toQuitGame", "getUDID", "getAPPKEY", "getEnemyInfos",
                 "getSharedPicturePath");
        check(answers.equals("udid-äö-🐦\n0123456789abcdef01234567\n敵/x\n/data/user/0/app/files/分享.png"),
              "host answers: " + answers);
        // A host that answers no path leaves the default.
        SkyLarken.sharedPicturePath = "";
        check(BridgeProbe.callHost(name).endsWith("\n/sdcard/tmpshare.png"), "default shared picture path");
        SkyLarken.takeCalls();

        // Bytes that are not UTF-8 reach the host as replacement characters, the rest unchanged.
        BridgeProbe.upNameBytes(new byte[] {'a', (byte) 0xff, 'b', (byte) 0xe4, (byte) 0xb8});
        callsAre(SkyLarken.takeCalls(), "upName a\uFFFDb\uFFFD\uFFFD");
        BridgeProbe.upNameBytes("ok é".getBytes(StandardCharsets.UTF_8));
        callsAre(SkyLarken.takeCalls(), "upName ok é");

        // A host method that throws: the exception is cleared and logged, the next calls still go through,
        // and nothing is left pending for this thread (it would surface here as an exception).
        SkyLarken.throwIn = "doOpenPKRank";
        BridgeProbe.callHost(name);
        SkyLarken.throwIn = "";
        List<String> calls = SkyLarken.takeCalls();
        check(!calls.contains("doOpenPKRank") && calls.contains("doOpenVSRank") && calls.contains("getUDID"),
              "calls after a throwing host method: " + calls);
        check(BridgeProbe.logText().contains("host call doOpenPKRank failed"), "host exception logged");

        // A thread the VM has never seen is attached for the call.
        check(BridgeProbe.callHostFromNativeThread().equals("udid-äö-🐦"), "answer on a native thread");
        callsAre(SkyLarken.takeCalls(), "doReactive 2001", "getUDID");

        // The back key and quitGame come on a host thread and are handed to the frame thread: they act on
        // the engine at its next frame.
        check(BridgeProbe.backKeys() == 0, "no back key yet");
        Thread hostThread = new Thread(SkyLarken::backPressed);
        hostThread.start();
        hostThread.join();
        check(BridgeProbe.backKeys() == 0, "back key waits for the next frame");
        check(!BridgeProbe.frameEnds(), "engine runs");
        check(BridgeProbe.backKeys() == 1, "back key delivered on the frame thread");
        SkyLarken.quitGame();
        check(BridgeProbe.frameEnds(), "quitGame ends the engine at the next frame");

        check(BridgeProbe.destroyApp(), "settings written when the application stops");
        SkyLarken.ShowAd();
        check(BridgeProbe.logText().contains("host entry ShowAd before the application exists"),
              "entry after the application is gone is dropped");

        // The game itself starts in this JVM on the host the library installed when it was loaded, runs,
        // and stops with its settings on disk.
        SkyLarken.takeCalls();
        SkyLarken.udid = "jvm-device";
        check(BridgeProbe.startGame(data.toString(), args[2]), "the game starts");
        for (int i = 0; i < 30; i++) check(!BridgeProbe.frameEnds(), "the game runs frame " + i);
        List<String> startCalls = SkyLarken.takeCalls();
        check(startCalls.contains("doReactive 2200") && startCalls.contains("getUDID"),
              "the game's start-up reached the Java host: " + startCalls);
        check(BridgeProbe.destroyApp(), "the game's settings are written when it stops");
        check(Files.size(data.resolve("settings.txt")) > 0, "settings file written");
        try (Stream<Path> files = Files.walk(data)) {
            files.sorted(Comparator.reverseOrder()).forEach(path -> path.toFile().delete());
        }

        if (failures > 0) {
            System.out.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("JVM bridge test passed");
    }

    private BridgeTest() {}
}

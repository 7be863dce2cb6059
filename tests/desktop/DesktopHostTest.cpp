/*
 * Checks how DesktopHost answers the game's calls to its host. A call prints a line starting with
 * HOST, a getter answers with a scripted reply or else with what the constructor was given, and
 * toasts and the quit request also go to a sink once one is set. The tests capture standard output
 * around the calls, either to compare the lines or to keep them out of the test log.
 */
#include "desktop/DesktopHost.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using desktop::DesktopHost;

TEST(DesktopHostTest, EveryCallPrintsOneHostLine) {
    DesktopHost host("dev-1", "app-key");
    testing::internal::CaptureStdout();
    host.doReactive(2200);
    host.doReactiveToast("level_less 云雀");
    host.doOpenMessage(1);
    host.doOpenMessageVS(120, 0);
    host.upName("Lärk");
    host.doRanking(57, "Lärk");
    host.doPKRanking(9, "Lärk");
    host.doOpenUrl();
    host.doOpenPKRank();
    host.doOpenVSRank();
    host.showShare();
    host.toQuitGame();
    EXPECT_EQ(host.getUDID(), "dev-1");
    EXPECT_EQ(host.getAPPKEY(), "app-key");
    // Neither the constructor nor a reply supplies enemy data here, so the answer is empty.
    EXPECT_EQ(host.getEnemyInfos(), "");
    // Comparing one string for the whole run also checks the order of the lines, the single space
    // between arguments and the unchanged UTF-8 bytes.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "HOST doReactive 2200\n"
                                                      "HOST doReactiveToast level_less 云雀\n"
                                                      "HOST doOpenMessage 1\n"
                                                      "HOST doOpenMessageVS 120 0\n"
                                                      "HOST upName Lärk\n"
                                                      "HOST doRanking 57 Lärk\n"
                                                      "HOST doPKRanking 9 Lärk\n"
                                                      "HOST doOpenUrl\n"
                                                      "HOST doOpenPKRank\n"
                                                      "HOST doOpenVSRank\n"
                                                      "HOST showShare\n"
                                                      "HOST toQuitGame\n"
                                                      "HOST getUDID\n"
                                                      "HOST getAPPKEY\n"
                                                      "HOST getEnemyInfos\n");
}

TEST(DesktopHostTest, DriverRepliesOverrideWhatTheDesktopKnows) {
    DesktopHost host("dev-1", "app-key");
    // A reply is stored under the getter's name. getAPPKEY gets none and so keeps the
    // constructor's value.
    host.setReply("getEnemyInfos", "rival/dev-7/2/15/1/1/3");
    host.setReply("getUDID", "scripted-device");
    testing::internal::CaptureStdout();
    EXPECT_EQ(host.getEnemyInfos(), "rival/dev-7/2/15/1/1/3");
    EXPECT_EQ(host.getUDID(), "scripted-device");
    EXPECT_EQ(host.getAPPKEY(), "app-key");
    testing::internal::GetCapturedStdout();
}

TEST(DesktopHostTest, ToastTextReachesTheSink) {
    DesktopHost host("", "");
    std::vector<std::string> shown;
    testing::internal::CaptureStdout();
    // Without a sink the text is not saved up: the sink set afterwards receives just the second
    // toast.
    host.doReactiveToast("before any sink");
    host.setToastSink([&](const std::string& text) { shown.push_back(text); });
    host.doReactiveToast("lessbell");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(shown, std::vector<std::string>{"lessbell"});
}

TEST(DesktopHostTest, QuitRunsTheSinkAfterItsLine) {
    DesktopHost host("", "");
    std::string printedFirst;
    // Reading the capture inside the sink freezes what was printed up to that moment, so a line
    // printed after the sink ran would be missing from it.
    host.setQuitSink([&] { printedFirst = testing::internal::GetCapturedStdout(); });
    testing::internal::CaptureStdout();
    host.toQuitGame();
    EXPECT_EQ(printedFirst, "HOST toQuitGame\n");
}

} // namespace

/*
 * Stands in for the platform side of the game and keeps a log of what the game asked of it. Action
 * calls are turned into one text line each and appended to a public list in call order, which a
 * test reads directly or through count(). Queries answer from public strings that the test can set
 * beforehand.
 */
#pragma once

#include "game/host/HostServices.h"

#include <string>
#include <vector>

namespace testsupport {

// A host for tests: every call as one line, "doReactive 2002", "doRanking 12 name", ...
class RecordingHost final : public game::HostServices {
public:
    // Room for a test's calls up front: recording one in a frame a test measures allocates nothing.
    RecordingHost() { calls.reserve(256); }

    // The identity getters and sharedPicturePath() leave no line in calls; getEnemyInfos() is the
    // query that does.
    std::string getUDID() override { return udid; }
    std::string getAPPKEY() override { return appKey; }
    void doReactive(int code) override { add("doReactive " + std::to_string(code)); }
    void doReactiveToast(const std::string& text) override { add("doReactiveToast " + text); }
    void doOpenMessage(int from) override { add("doOpenMessage " + std::to_string(from)); }
    // Arguments follow in parameter order, so coins 5 and from 2 give "doOpenMessageVS 5 2".
    void doOpenMessageVS(int coins, int from) override {
        add("doOpenMessageVS " + std::to_string(coins) + " " + std::to_string(from));
    }
    std::string getEnemyInfos() override {
        add("getEnemyInfos");
        return enemyInfos;
    }
    void upName(const std::string& name) override { add("upName " + name); }
    void doRanking(int best, const std::string& name) override {
        add("doRanking " + std::to_string(best) + " " + name);
    }
    void doPKRanking(int level, const std::string& name) override {
        add("doPKRanking " + std::to_string(level) + " " + name);
    }
    void doOpenUrl() override { add("doOpenUrl"); }
    void doOpenPKRank() override { add("doOpenPKRank"); }
    void doOpenVSRank() override { add("doOpenVSRank"); }
    void showShare() override { add("showShare"); }
    void toQuitGame() override { add("toQuitGame"); }
    std::string sharedPicturePath() override { return picturePath; }

    // What the host answers.
    std::string udid = "device";
    std::string appKey;
    std::string enemyInfos;
    std::string picturePath;

    std::vector<std::string> calls;
    // Compares whole lines, arguments included: "doRanking 12" does not match a recorded
    // "doRanking 12 name".
    int count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }

private:
    void add(std::string call) { calls.push_back(std::move(call)); }
};

} // namespace testsupport

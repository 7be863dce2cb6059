#pragma once

#include "game/host/HostServices.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace desktop {

class HostPages;

// The host layer of the desktop program. Every call prints one line "HOST name args..." on standard
// output (the test driver reads them); the questions are answered from the replies the driver set, else
// from what the desktop knows: the device id (the --device-id value, else the configuration's), the app key
// of the configuration, the opponent record last chosen on the message page. With pages set, the calls
// that a phone's host acts on go on to them (events 251, 250, 1300 and 2300, the pages, rankings, share);
// those come on the frame thread. Otherwise callable from any thread.
class DesktopHost final : public game::HostServices {
public:
    using ToastSink = std::function<void(const std::string& text)>;
    using QuitSink = std::function<void()>;

    DesktopHost(std::string deviceId, std::string appKey);

    // `host-reply NAME TEXT`: from now on the answer to NAME (getUDID, getAPPKEY, getEnemyInfos).
    void setReply(const std::string& name, const std::string& text);
    // Where doReactiveToast shows its text; the sink runs on the caller's thread (the screens' toasts come
    // from the main thread).
    void setToastSink(ToastSink sink);
    // Set once before the game starts; not owned.
    void setPages(HostPages* pages) { pages_ = pages; }
    // What getEnemyInfos answers from now on (unless the driver set a reply).
    void setEnemyInfos(const std::string& record);
    // What toQuitGame does after its line: the desktop closes the game, as the phone's host would.
    void setQuitSink(QuitSink sink);
    const std::string& deviceId() const { return deviceId_; }

    std::string getUDID() override;
    std::string getAPPKEY() override;
    void doReactive(int code) override;
    void doReactiveToast(const std::string& text) override;
    void doOpenMessage(int from) override;
    void doOpenMessageVS(int coins, int from) override;
    std::string getEnemyInfos() override;
    void upName(const std::string& name) override;
    void doRanking(int bestScore, const std::string& name) override;
    void doPKRanking(int level, const std::string& name) override;
    void doOpenUrl() override;
    void doOpenPKRank() override;
    void doOpenVSRank() override;
    void showShare() override;
    void toQuitGame() override;
    // "tmpshare.png" in the data directory: a desktop has no shared card storage.
    std::string sharedPicturePath() override;

private:
    void print(const std::string& line);
    std::string answer(const char* name, const std::string& fallback);

    std::string deviceId_;
    std::string appKey_;
    std::mutex mutex_;
    std::map<std::string, std::string> replies_;
    std::string enemyInfos_;
    ToastSink toast_;
    HostPages* pages_ = nullptr;
    QuitSink quit_;
};

} // namespace desktop

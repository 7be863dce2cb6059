#include "game/host/HostServices.h"

#include <atomic>

namespace game {

namespace {

// Stands in before a real host exists: every question gets the documented "failed" answer.
class SilentHost final : public HostServices {
public:
    std::string getUDID() override { return {}; }
    std::string getAPPKEY() override { return {}; }
    void doReactive(int) override {}
    void doReactiveToast(const std::string&) override {}
    void doOpenMessage(int) override {}
    void doOpenMessageVS(int, int) override {}
    std::string getEnemyInfos() override { return {}; }
    void upName(const std::string&) override {}
    void doRanking(int, const std::string&) override {}
    void doPKRanking(int, const std::string&) override {}
    void doOpenUrl() override {}
    void doOpenPKRank() override {}
    void doOpenVSRank() override {}
    void showShare() override {}
    void toQuitGame() override {}
};

SilentHost silentHost;
// Host calls come from the main thread and the report worker; the pointer itself is swapped only at start-up.
std::atomic<HostServices*> installedHost{&silentHost};

} // namespace

HostServices& HostServices::get() {
    return *installedHost.load(std::memory_order_acquire);
}

void HostServices::install(HostServices* host) {
    installedHost.store(host ? host : &silentHost, std::memory_order_release);
}

} // namespace game

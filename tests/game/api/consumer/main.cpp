// Runs the installed game for a second of frames, logic only, with a host of its own; prints what the
// game asked of it.
#include <game/host/HostServices.h>
#include <iostream>
#include <skylarken/Game.h>

namespace {
class Host final : public game::HostServices {
public:
    std::string getUDID() override { return "consumer-device"; }
    std::string getAPPKEY() override { return {}; }
    void doReactive(int code) override { std::cout << "doReactive " << code << "\n"; }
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
} // namespace

// Arguments: the assets folder, a writable folder.
int main(int argc, char** argv) {
    if (argc != 3) return 2;
    Host host;
    skylarken::Game::Options options;
    options.assetsDir = argv[1];
    options.dataDir = argv[2];
    options.host = &host;
    options.width = 540;
    options.height = 960;
    skylarken::Game::StartFailure failure;
    auto game = skylarken::Game::start(options, &failure);
    if (!game) {
        std::cout << "start failed: " << failure.reason << "\n";
        return 1;
    }
    for (int i = 0; i < 60; ++i)
        game->frame(1.0f / 60);
    game->touch(0, skylarken::Game::TouchPhase::Began, 270, 480);
    game->touch(0, skylarken::Game::TouchPhase::Ended, 270, 480);
    game->frame(1.0f / 60);
    const bool ended = game->hasEnded();
    const bool written = game->stop();
    std::cout << "consumer ran, ended " << ended << ", settings written " << written << "\n";
    return ended ? 1 : 0;
}

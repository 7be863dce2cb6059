// Runs the installed game for a second of frames, logic only, with a host and an asset provider of its
// own; prints what the game asked of them.
#include <atomic>
#include <engine/io/AssetProvider.h>
#include <fstream>
#include <game/host/HostServices.h>
#include <iostream>
#include <mutex>
#include <skylarken/Game.h>

namespace {
// Answers with a fixed device id and empty texts, prints the doReactive codes and ignores the
// other requests.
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

// The assets of a folder through streams, as a host with its own storage would serve them.
class Assets final : public engine::AssetProvider {
public:
    explicit Assets(std::string folder) : folder_(std::move(folder)) {}
    // Null tells the caller that the name cannot be opened here. Files that did open are counted,
    // for the closing report of main().
    std::unique_ptr<File> open(const std::string& name) override {
        auto file = std::make_unique<StreamFile>(folder_ + "/" + name);
        if (!file->good()) return nullptr;
        ++opened;
        return file;
    }
    // Atomic, so the count stays right if files are opened from several threads.
    std::atomic<int> opened{0};

private:
    class StreamFile final : public File {
    public:
        // Opened at its end, so that the first tellg() gives the size.
        explicit StreamFile(const std::string& path) : in_(path, std::ios::binary | std::ios::ate) {
            // tellg() returns -1 on a stream that failed to open, which would turn into a huge
            // unsigned size without this test.
            size_ = in_ ? static_cast<std::uint64_t>(in_.tellg()) : 0;
        }
        bool good() const { return static_cast<bool>(in_); }
        std::uint64_t size() const override { return size_; }
        std::size_t read(std::uint64_t offset, char* buffer, std::size_t length) override {
            // Seeking and reading share the stream's one position, so two reads of the same file
            // must not interleave.
            std::lock_guard<std::mutex> lock(mutex_);
            // A read that ran into the end leaves the stream in a failed state, and every later
            // seek would fail without this.
            in_.clear();
            in_.seekg(static_cast<std::streamoff>(offset));
            in_.read(buffer, static_cast<std::streamsize>(length));
            // Fewer than length near the end: 20 bytes asked for at offset 90 of a 100 byte file
            // give 10.
            return static_cast<std::size_t>(in_.gcount());
        }

    private:
        std::mutex mutex_;
        std::ifstream in_;
        std::uint64_t size_ = 0;
    };

    std::string folder_;
};
} // namespace

// Arguments: the assets folder, a writable folder.
int main(int argc, char** argv) {
    // The exit status is 2 for wrong arguments, 1 for a failed start or a game that ended early,
    // and 0 otherwise.
    if (argc != 3) return 2;
    Host host;
    skylarken::Game::Options options;
    auto assets = std::make_shared<Assets>(argv[1]);
    options.assetsDir = "/consumer-assets";
    options.assetProvider = assets;
    options.dataDir = argv[2];
    // The game keeps this pointer, so host is declared before game and outlives it.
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
    // Read before stop(), so that it tells whether the game ended by itself.
    const bool ended = game->hasEnded();
    const bool written = game->stop();
    std::cout << "consumer ran, ended " << ended << ", settings written " << written << ", assets opened "
              << assets->opened << "\n";
    // Whether the settings were written is printed but does not change the status.
    return ended ? 1 : 0;
}

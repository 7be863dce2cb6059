// The game program's desktop side: its configuration, and the program killed during its first start.
#include "desktop/SkyLarkenGame.h"

#include "desktop/DesktopOptions.h"
#include "engine/io/SettingsStore.h"
#include "game/host/HostServices.h"
#include "game/online/OnlineConfig.h"
#include "tests/support/ProgramRun.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(SkyLarkenGameTest, ConfigurePointsTheGameAtTheConfiguredServers) {
    char pattern[] = "/tmp/skylarken-game-config-XXXXXX";
    // mkdtemp writes the generated name over the X characters, so the pattern must be a writable
    // array, and it is copied to a string only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string directory = pattern;
    desktop::DesktopOptions options;
    options.configFile = directory + "/config.json";
    std::ofstream(options.configFile) << R"({"game_server": "http://127.0.0.1:4101",
                                            "filter_server": "http://127.0.0.1:4102", "app_key": "k"})";
    {
        // The inner block ends the game's lifetime before the folder with its configuration is
        // removed. The values are read inside it, through static accessors rather than through the
        // game object.
        desktop::SkyLarkenGame game;
        game.configure(options);
        EXPECT_EQ(game::OnlineConfig::gameServer(), "http://127.0.0.1:4101");
        EXPECT_EQ(game::OnlineConfig::filterServer(), "http://127.0.0.1:4102");
        EXPECT_EQ(game::HostServices::get().getAPPKEY(), "k");
    }
    std::system(("rm -rf '" + directory + "'").c_str());
}

namespace fs = std::filesystem;

// A file that does not exist yields an empty string instead of an error. startGame relies on this,
// since it may poll before the child has created its output file.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts the game on a fresh data directory (its output in a file beside it) and returns once it has
// asked for the device id, which it does while it seeds the store; -1 when it could not be started.
pid_t startGame(const fs::path& data, const fs::path& output) {
    // The child replaces itself with the program. If that fails, _exit leaves without running the
    // test process's exit handlers or flushing its inherited buffers a second time.
    pid_t child = ::fork();
    if (child == 0) {
        int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        ::execl(SKYLARKEN_GAME_PROGRAM, SKYLARKEN_GAME_PROGRAM, "--headless", "--data-dir", data.c_str(),
                "--device-id", "kill-test-device-0001", "--frames", "600", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // A program that never started prints no marker, so that case also ends here, by running out
    // the 20 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (readAll(output).find("HOST getUDID\n") == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return -1;
        // The short pause keeps the return close to the moment the marker appears, because the
        // caller's kill delay is counted from there.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return child;
}

TEST(SkyLarkenGameTest, FirstStartKilledAnywhereIsSeededWholeOrNotAtAll) {
    const fs::path dir = fs::temp_directory_path() / ("skylarken-seed-kill-" + std::to_string(::getpid()));
    // The fixed seed repeats the same 20 delays on every run. They range from 0 to 150 ms, so that
    // kills can land during the seeding as well as after it.
    std::mt19937 random(24);
    std::uniform_int_distribution<int> delayUs(0, 150000);
    int seeded = 0;
    int unseeded = 0;
    for (int round = 0; round < 20; ++round) {
        // Each round needs an empty directory, or the program would find an earlier round's store
        // and not make a first start.
        fs::remove_all(dir);
        fs::create_directories(dir);
        pid_t child = startGame(dir / "data", dir / "output.txt");
        // This must stop the test before the kill below: kill with -1 signals every process the
        // user may signal, not one child.
        ASSERT_GT(child, 0) << readAll(dir / "output.txt");
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting reaps the child and makes sure it is gone, so nothing is still writing when the
        // store is opened.
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        engine::SettingsStore store((dir / "data" / "settings.txt").string());
        if (!store.get("USER_KEY_FIRST")) {
            ++unseeded; // the next start seeds again
            continue;
        }
        ++seeded;
        // USER_KEY_FIRST marks a finished seeding, so once it is present these sample keys must be
        // there too. One missing would mean that the mark reached the disk without the rest.
        for (const char* key : {"tag_need_help", "hero_lock_1", "hero_new_28", "key_name", "userdata_biaonum",
                                "user_key_task_cur_need"}) {
            EXPECT_TRUE(store.get(key)) << key << " missing from a store marked seeded, round " << round;
        }
    }
    fs::remove_all(dir);
    RecordProperty("seeded", seeded);
    RecordProperty("unseeded", unseeded);
    // With no seeded round the key checks above would never have run, and the test would pass
    // without testing anything. A count of zero unseeded rounds is accepted.
    EXPECT_GT(seeded, 0) << "no kill fell after the seeding: the kills proved little";
}

// A full disk at the end loses the last values: the program says so and does not exit as if all were well.
TEST(SkyLarkenGameTest, AFinalSaveThatFailsEndsWithStatusFourAndItsLine) {
    const fs::path dir = fs::temp_directory_path() / ("skylarken-save-fails-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "script.txt") << "wait 5\nstore userdata_biaonum 4321\nquit\n";
    // The settings file outgrows a 2 KiB limit; config.json stays under it; the art is read loose.
    const std::string program = std::string(SKYLARKEN_GAME_PROGRAM) + " --headless --data-dir " +
                                (dir / "data").string() + " --assets " + SKYLARKEN_SOURCE_DIR +
                                "/assets --device-id save-test --script " + (dir / "script.txt").string();
    for (const char* limit : {"unlimited", "2"}) {
        SCOPED_TRACE(limit);
        const testsupport::ProgramRun run = testsupport::runCommand(
            "bash -c 'ulimit -f " + std::string(limit) + "; exec " + program + " 2>&1'");
        const bool lost = std::string(limit) != "unlimited";
        EXPECT_EQ(run.status, lost ? 4 : 0) << run.output;
        EXPECT_EQ(run.output.find("skylarken: the settings could not be saved to " + (dir / "data").string() +
                                  "/settings.txt; the last changes are lost\n") != std::string::npos,
                  lost)
            << run.output;
    }
    fs::remove_all(dir);
}

} // namespace

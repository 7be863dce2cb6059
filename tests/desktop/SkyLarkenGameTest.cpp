#include "desktop/SkyLarkenGame.h"

#include "desktop/DesktopOptions.h"
#include "game/host/HostServices.h"
#include "game/online/OnlineConfig.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

TEST(SkyLarkenGameTest, ConfigurePointsTheGameAtTheConfiguredServers) {
    char pattern[] = "/tmp/skylarken-game-config-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string directory = pattern;
    desktop::DesktopOptions options;
    options.configFile = directory + "/config.json";
    std::ofstream(options.configFile) << R"({"game_server": "http://127.0.0.1:4101",
                                            "filter_server": "http://127.0.0.1:4102", "app_key": "k"})";
    {
        desktop::SkyLarkenGame game;
        game.configure(options);
        EXPECT_EQ(game::OnlineConfig::gameServer(), "http://127.0.0.1:4101");
        EXPECT_EQ(game::OnlineConfig::filterServer(), "http://127.0.0.1:4102");
        EXPECT_EQ(game::HostServices::get().getAPPKEY(), "k");
    }
    std::system(("rm -rf '" + directory + "'").c_str());
}

} // namespace

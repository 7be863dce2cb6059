// The play field in the desktop host: `play_field --headless --script playfield.script`. The driver's
// `set iThemeIndex N` and `set bInHelp 1` switch the theme and the tutorial look; a tap scrolls one wall.
#include "PlayFieldApplication.h"
#include "desktop/DesktopLoop.h"
#include "game/app/AppStateFields.h"
#include "game/app/LoggingAnalytics.h"

namespace {

class PlayFieldGame : public desktop::DesktopGame {
public:
    std::unique_ptr<engine::Application> createApplication() override {
        return std::make_unique<playfield::PlayFieldApplication>(analytics_, "", "");
    }
    bool setStateField(const std::string& field, const std::string& value, std::string& error) override {
        game::GameApplication* app = game::GameApplication::getInstance();
        if (app != nullptr && game::AppStateFields::set(*app, field, value)) return true;
        error = "cannot set " + field + " to " + value;
        return false;
    }
    std::string stateJson() override {
        game::GameApplication* app = game::GameApplication::getInstance();
        return app != nullptr ? game::AppStateFields::toJson(*app) : "{}";
    }

private:
    game::LoggingAnalytics analytics_;
};

} // namespace

int main(int argc, char** argv) {
    PlayFieldGame game;
    return desktop::runDesktop(argc, argv, game);
}

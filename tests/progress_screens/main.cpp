// The challenge screens and the rating prompt one after another:
// `progress_screens --headless --script progress_screens.script`.
#include "ProgressScreensApplication.h"
#include "desktop/DesktopLoop.h"

namespace {
class ProgressScreensGame : public desktop::DesktopGame {
public:
    std::unique_ptr<engine::Application> createApplication() override {
        return std::make_unique<progressscreens::ProgressScreensApplication>();
    }
};
} // namespace

int main(int argc, char** argv) {
    ProgressScreensGame game;
    return desktop::runDesktop(argc, argv, game);
}

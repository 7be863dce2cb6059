#include "DemoApplication.h"
#include "desktop/DesktopLoop.h"

namespace {
// The desktop program with the engine's demo instead of the game, for the desktop loop's own tests.
class DemoGame : public desktop::DesktopGame {
public:
    std::unique_ptr<engine::Application> createApplication() override {
        return std::make_unique<demo::DemoApplication>();
    }
};
} // namespace

int main(int argc, char** argv) {
    DemoGame game;
    return desktop::runDesktop(argc, argv, game);
}

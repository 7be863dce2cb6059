#include "DemoApplication.h"
#include "desktop/DesktopLoop.h"

namespace {
// Until the game takes over, the program shows the engine's demo.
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

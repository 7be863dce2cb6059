// The game's texts in every language on one screen: `language_labels --headless --script languages.script`.
#include "LanguageApplication.h"
#include "desktop/DesktopLoop.h"

namespace {
class LanguageGame : public desktop::DesktopGame {
public:
    std::unique_ptr<engine::Application> createApplication() override {
        return std::make_unique<languages::LanguageApplication>();
    }
};
} // namespace

int main(int argc, char** argv) {
    LanguageGame game;
    return desktop::runDesktop(argc, argv, game);
}

// The widget gallery in the desktop host: `widget_gallery --headless --script gallery.script`.
#include "GalleryApplication.h"
#include "desktop/DesktopLoop.h"

namespace {
class GalleryGame : public desktop::DesktopGame {
public:
    std::unique_ptr<engine::Application> createApplication() override {
        return std::make_unique<gallery::GalleryApplication>();
    }
};
} // namespace

int main(int argc, char** argv) {
    GalleryGame game;
    return desktop::runDesktop(argc, argv, game);
}

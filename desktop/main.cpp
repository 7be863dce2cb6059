/*
 * Builds the game with a browser opener and returns the desktop loop's result as exit status.
 */
#include "desktop/DesktopLoop.h"
#include "desktop/SkyLarkenGame.h"
#include "desktop/SystemBrowser.h"

int main(int argc, char** argv) {
    desktop::SkyLarkenGame game(&desktop::SystemBrowser::open);
    return desktop::runDesktop(argc, argv, game);
}

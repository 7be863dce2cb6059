/*
 * Hands the command line and the game object to the desktop loop.
 */
#include "desktop/DesktopLoop.h"
#include "desktop/SkyLarkenGame.h"

int main(int argc, char** argv) {
    desktop::SkyLarkenGame game;
    return desktop::runDesktop(argc, argv, game);
}

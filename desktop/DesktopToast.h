#pragma once

#include <string>

namespace desktop {

// What the desktop shows for the host's toast: the text in a dark box low in the middle of the running
// scene (moved up as far as it takes to cover none of the scene's visible buttons), above everything, for
// two seconds; a text wider than the window is broken into lines. A new toast replaces one still showing.
// Main thread only; without a running scene nothing shows.
class DesktopToast {
public:
    static constexpr int kTag = 0x7057;    // finds a toast still on screen
    static constexpr int kZOrder = 100000; // above every screen of the game
    static constexpr float kSeconds = 2.0f;

    static void show(const std::string& text);
};

} // namespace desktop

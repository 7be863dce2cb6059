#pragma once

#include <functional>
#include <string>
#include <vector>

namespace web {

// What the program asks of its page (web/page/): the flags the page took from its address, the canvas's
// size, the browser's storage and the end of a driver script. Main thread.
class WebPage {
public:
    // The program's flags as the page built them from its query (seed, lang, device-id, autoplay, ...).
    static std::vector<std::string> arguments();
    // The canvas's size in output pixels (its CSS size times devicePixelRatio), kept in portrait.
    static void canvasSize(int& width, int& height);
    // Writes the data directory to the browser's storage (IndexedDB) now, or as soon as the write under way
    // ends; then done(ok) runs, false when the browser refused it (private mode, quota).
    static void saveStorage(std::function<void(bool ok)> done = {});
    // The driver's last line "DRIVER END", once what the script saved is in the browser's storage.
    static void endDriver();
    // A message over the game in the page's own banner (storage refused), in the player's language.
    static void showBanner(const std::string& text);
    // Opens an address of the page's own server in a new tab (rankings).
    static void openPage(const std::string& url);
    // Offers the picture file to the player's other apps (the Web Share API), else as a download; false
    // when the file cannot be read.
    static bool share(const std::string& picture);
    // The page's own server ("http://host:port"): every online endpoint is on it.
    static std::string origin();
};

} // namespace web

#include "desktop/SystemBrowser.h"

#include "engine/base/Log.h"

#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace desktop {

// The browser is started without a shell, so nothing in the address is ever read as a command; its exit
// is collected on a thread of its own so the frame never waits for it.
void SystemBrowser::open(const std::string& url) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
    pid_t child = 0;
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        ENGINE_LOG("host: xdg-open could not be started");
        return;
    }
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
}

} // namespace desktop

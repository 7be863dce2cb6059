#include "desktop/DesktopOptions.h"
#include "desktop/SkyLarkenGame.h"
#include "web/WebLoop.h"
#include "web/WebPage.h"

#include <iostream>
#include <vector>

// The page's program: the flags come from the page's address, as the desktop's from its command line.
int main() {
    std::vector<std::string> arguments = web::WebPage::arguments();
    std::vector<const char*> argv{"skylarken"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    desktop::DesktopOptions options;
    std::string error;
    if (!desktop::DesktopOptions::parse(static_cast<int>(argv.size()), argv.data(), options, error)) {
        std::cout << "ERROR " << error << std::endl;
        return 2;
    }
    // The browser keeps the data directory (IndexedDB); the page mounts it here.
    options.dataDir = "/data/";
    // Both live as long as the page: the browser keeps calling into the loop after main returns.
    static desktop::SkyLarkenGame game(&web::WebPage::openPage, &web::WebPage::share);
    static web::WebLoop loop(options, game);
    return loop.run();
}

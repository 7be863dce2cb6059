/*
 * Gives the fallback behaviour of a program that overrides no hook: driver requests needing a game
 * fail with an error naming the request, and host replies are looked up by name.
 */
#include "desktop/DesktopGame.h"

#include "engine/runtime/Application.h"

namespace desktop {

void DesktopGame::gameOptions(skylarken::Game::Options& options) {
    // Captures this, so the object must outlive every use of options.application.
    options.application = [this] { return createApplication(); };
}

std::unique_ptr<engine::Application> DesktopGame::createApplication() {
    return nullptr;
}

bool DesktopGame::hostCall(const std::string& name, std::optional<int>, std::string& error) {
    error = "unknown host entry: " + name;
    return false;
}

const std::string* DesktopGame::hostReply(const std::string& name) const {
    auto it = hostReplies_.find(name);
    // Null means no reply was set; an empty text is still a reply.
    return it == hostReplies_.end() ? nullptr : &it->second;
}

bool DesktopGame::setStateField(const std::string& field, const std::string&, std::string& error) {
    error = "unknown app-state field: " + field;
    return false;
}

bool DesktopGame::storeValue(const std::string& key, const std::string&, std::string& error) {
    error = "no protected store to write " + key;
    return false;
}

} // namespace desktop

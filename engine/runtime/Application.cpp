/*
 * Publishes the latest application object constructed through getInstance() and passes the frame
 * interval on to the Director.
 */
#include "engine/runtime/Application.h"

#include "engine/base/Log.h"
#include "engine/runtime/Director.h"

namespace engine {

namespace {
Application* current = nullptr;
} // namespace

Application::Application() {
    if (current != nullptr) ENGINE_LOG("Application: a second application object replaces the first");
    current = this;
}

Application::~Application() {
    // A newer object may hold the slot; destroying the older one leaves it there.
    if (current == this) current = nullptr;
}

Application* Application::getInstance() {
    return current;
}

void Application::setAnimationInterval(double seconds) {
    Director::getInstance()->setAnimationInterval(seconds);
}

} // namespace engine

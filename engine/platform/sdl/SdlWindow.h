#pragma once

#include "engine/base/Point.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

// A desktop window and its input. Events become calls on a Listener: the left mouse button is a touch
// (positions in the renderer's output pixels, which differ from window coordinates on high-density
// screens), Escape and the Android back button are the back key, minimise and restore are background
// and foreground. Keyboard text goes to the TextInputDispatcher while a delegate has the focus.
class SdlWindow {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void touchDown(Point pixel) = 0;
        virtual void touchMove(Point pixel) = 0;
        virtual void touchUp(Point pixel) = 0;
        virtual void backKey() = 0;
        virtual void enterBackground() = 0;
        virtual void enterForeground() = 0;
        virtual void quit() = 0;
    };

    // Initialises SDL video and opens a resizable window; nullptr (and a log line) without a display.
    static std::unique_ptr<SdlWindow> create(const std::string& title, int width, int height);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* get() const { return window_; }
    // Handles every pending event.
    void pollEvents(Listener& listener);

private:
    explicit SdlWindow(SDL_Window* window) : window_(window) {}
    Point toOutputPixels(int x, int y) const;
    void syncTextInput();

    SDL_Window* window_;
    bool mouseDown_ = false;
    bool minimised_ = false;
};

} // namespace engine

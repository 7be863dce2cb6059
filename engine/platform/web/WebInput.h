#pragma once

#include "engine/base/Point.h"

#include <emscripten/html5.h>
#include <memory>
#include <string>

namespace engine {

// The page's input for one canvas. Browser events become calls on a Listener: the first finger on the
// canvas is the touch (a second one is ignored until it lifts), the left mouse button is one too (its
// release counts anywhere in the page), Escape is the back key, and the page hidden or shown again
// (visibilitychange) is background and foreground. Positions are in the canvas's output pixels: CSS pixels
// from its upper left corner, times its drawing buffer's size over its size in the page (the
// devicePixelRatio where the host sizes it so). Main thread (events arrive between frames).
class WebInput {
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
    };

    // Listens on the canvas that selector names ("#canvas") until destroyed; the listener must outlive it.
    // nullptr and a log line when the page has no such element.
    static std::unique_ptr<WebInput> create(const std::string& selector, Listener& listener);
    ~WebInput();
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

private:
    WebInput(std::string selector, Listener& listener)
        : selector_(std::move(selector)), listener_(listener) {}
    void listen(bool on);
    Point toOutputPixels(int clientX, int clientY) const;

    static int onTouch(int eventType, const EmscriptenTouchEvent* event, void* self);
    static int onMouse(int eventType, const EmscriptenMouseEvent* event, void* self);
    static int onKey(int eventType, const EmscriptenKeyboardEvent* event, void* self);
    static int onVisibility(int eventType, const EmscriptenVisibilityChangeEvent* event, void* self);

    std::string selector_;
    Listener& listener_;
    static constexpr long kNoTouch = -1;
    long touch_ = kNoTouch; // the finger that is the touch
    bool mouseDown_ = false;
    bool hidden_ = false;
    Point last_;
};

} // namespace engine

/*
 * Registers static callbacks through Emscripten's HTML5 API and turns the browser events they
 * receive into Listener calls. The object itself travels as the callbacks' user data, so
 * listen(true) must be matched by the destructor's listen(false) before the memory goes. Finger
 * and mouse share one pointer: touch_ and mouseDown_ are never both set, so the listener sees one
 * press end before another begins. Positions pass through toOutputPixels, which asks the page for
 * the canvas's placement at each event, so scrolling or resizing needs no notice here.
 */
#include "engine/platform/web/WebInput.h"

#include "engine/base/Log.h"

#include <cstring>
#include <emscripten.h>

namespace engine {

namespace {

// The canvas's place in the viewport and the ratio of its drawing buffer to its size there; false when
// the page has no such element.
EM_JS(int, canvasPlacement, (const char* selector, double* placement), {
    const canvas = document.querySelector(UTF8ToString(selector));
    if (!canvas) return 0;
    const rect = canvas.getBoundingClientRect();
    HEAPF64[placement >> 3] = rect.left;
    HEAPF64[(placement >> 3) + 1] = rect.top;
    HEAPF64[(placement >> 3) + 2] = rect.width > 0 ? canvas.width / rect.width : 1;
    HEAPF64[(placement >> 3) + 3] = rect.height > 0 ? canvas.height / rect.height : 1;
    return 1;
});

} // namespace

std::unique_ptr<WebInput> WebInput::create(const std::string& selector, Listener& listener) {
    double placement[4];
    // Only the answer matters here, the placement is thrown away: a missing element is caught
    // before any callback is registered.
    if (canvasPlacement(selector.c_str(), placement) == 0) {
        ENGINE_LOG("Input: no element %s", selector.c_str());
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<WebInput> input(new WebInput(selector, listener));
    input->listen(true);
    return input;
}

WebInput::~WebInput() {
    listen(false);
}

// Registers or removes with the same calls: a null callback makes Emscripten take the handler off.
// Targets must therefore be the same both times.
void WebInput::listen(bool on) {
    const char* canvas = selector_.c_str();
    void* self = on ? this : nullptr;
    const auto touch = on ? &WebInput::onTouch : nullptr;
    const auto mouse = on ? &WebInput::onMouse : nullptr;
    emscripten_set_touchstart_callback(canvas, self, EM_FALSE, touch);
    emscripten_set_touchmove_callback(canvas, self, EM_FALSE, touch);
    emscripten_set_touchend_callback(canvas, self, EM_FALSE, touch);
    emscripten_set_touchcancel_callback(canvas, self, EM_FALSE, touch);
    emscripten_set_mousedown_callback(canvas, self, EM_FALSE, mouse);
    // A drag that leaves the canvas goes on, and ends wherever the button is let go.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, mouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, mouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE,
                                    on ? &WebInput::onKey : nullptr);
    emscripten_set_visibilitychange_callback(self, EM_FALSE, on ? &WebInput::onVisibility : nullptr);
}

Point WebInput::toOutputPixels(int clientX, int clientY) const {
    // If the canvas has left the page, these defaults stay and client coordinates pass through
    // unscaled.
    double placement[4] = {0.0, 0.0, 1.0, 1.0};
    canvasPlacement(selector_.c_str(), placement);
    // With the canvas 100 CSS pixels from the left and a 1600 pixel buffer shown 800 wide, the
    // ratio is 2 and clientX 150 becomes (150 - 100) * 2 = 100.
    return {static_cast<float>((clientX - placement[0]) * placement[2]),
            static_cast<float>((clientY - placement[1]) * placement[3])};
}

int WebInput::onTouch(int eventType, const EmscriptenTouchEvent* event, void* self) {
    auto& input = *static_cast<WebInput*>(self);
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& point = event->touches[i];
        // The event also lists fingers that did not change; those are passed over.
        if (point.isChanged == EM_FALSE) continue;
        if (eventType == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (input.touch_ != kNoTouch || input.mouseDown_) continue;
            input.touch_ = point.identifier;
            input.last_ = input.toOutputPixels(point.clientX, point.clientY);
            input.listener_.touchDown(input.last_);
        } else if (point.identifier == input.touch_) {
            input.last_ = input.toOutputPixels(point.clientX, point.clientY);
            if (eventType == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                input.listener_.touchMove(input.last_);
            } else {
                // End and cancel both arrive here, so an interrupted touch still gets its touchUp.
                // The slot is freed before the listener runs.
                input.touch_ = kNoTouch;
                input.listener_.touchUp(input.last_);
            }
        }
    }
    // Taken: no scrolling or zooming of the page, and no mouse events made up from the touch.
    return EM_TRUE;
}

int WebInput::onMouse(int eventType, const EmscriptenMouseEvent* event, void* self) {
    auto& input = *static_cast<WebInput*>(self);
    if (input.touch_ != kNoTouch) return EM_FALSE;
    if (eventType == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (event->button != 0 || input.mouseDown_) return EM_FALSE;
        input.mouseDown_ = true;
        input.last_ = input.toOutputPixels(event->clientX, event->clientY);
        input.listener_.touchDown(input.last_);
        return EM_TRUE;
    }
    // The window reports moves and releases with no press on the canvas before them; these are
    // dropped, so there is no hover.
    if (!input.mouseDown_) return EM_FALSE;
    input.last_ = input.toOutputPixels(event->clientX, event->clientY);
    if (eventType == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        input.listener_.touchMove(input.last_);
    } else if (event->button == 0) {
        // Another button's release does not get here, and the drag goes on.
        input.mouseDown_ = false;
        input.listener_.touchUp(input.last_);
    }
    return EM_FALSE; // the page's own controls keep their mouse
}

int WebInput::onKey(int /*eventType*/, const EmscriptenKeyboardEvent* event, void* self) {
    if (std::strcmp(event->key, "Escape") != 0) return EM_FALSE;
    // Holding the key gives one backKey, though its repeats are still consumed.
    if (event->repeat == EM_FALSE) static_cast<WebInput*>(self)->listener_.backKey();
    return EM_TRUE;
}

int WebInput::onVisibility(int /*eventType*/, const EmscriptenVisibilityChangeEvent* event, void* self) {
    auto& input = *static_cast<WebInput*>(self);
    const bool hidden = event->hidden != EM_FALSE;
    // Only changes are passed on; hidden_ starts false, so a page that is visible from the start
    // sends no enterForeground.
    if (hidden == input.hidden_) return EM_FALSE;
    input.hidden_ = hidden;
    if (hidden) {
        input.listener_.enterBackground();
    } else {
        input.listener_.enterForeground();
    }
    return EM_FALSE;
}

} // namespace engine

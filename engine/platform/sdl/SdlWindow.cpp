/*
 * Opens the SDL window and translates SDL's event queue into Listener calls and
 * TextInputDispatcher edits. pollEvents drains the queue, using mouseDown_ and minimised_ to keep
 * touches and background changes paired, and toOutputPixels to convert positions. syncTextInput
 * runs before and after the drain so that SDL's text input follows the dispatcher's focus.
 */
#include "engine/platform/sdl/SdlWindow.h"

#include "engine/base/Log.h"
#include "engine/runtime/TextInputDispatcher.h"

#include <SDL.h>

namespace engine {

std::unique_ptr<SdlWindow> SdlWindow::create(const std::string& title, int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        ENGINE_LOG("Window: no display: %s", SDL_GetError());
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) {
        ENGINE_LOG("Window: %s", SDL_GetError());
        // Balances the SDL_InitSubSystem above, as no SdlWindow exists whose destructor would do
        // it.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_StopTextInput(); // SDL starts with text input on; it is only wanted while an edit box has the focus
    return std::unique_ptr<SdlWindow>(new SdlWindow(window));
}

SdlWindow::~SdlWindow() {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Scales by the ratio of renderer output to window size: in an 800 x 600 window with a 1600 x 1200
// output, (100, 50) becomes (200, 100). Without a renderer, or with a window size of zero, the
// position passes through unscaled, which also avoids dividing by zero.
Point SdlWindow::toOutputPixels(int x, int y) const {
    int windowWidth = 0, windowHeight = 0, drawableWidth = 0, drawableHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    SDL_Renderer* renderer = SDL_GetRenderer(window_);
    if (renderer == nullptr || SDL_GetRendererOutputSize(renderer, &drawableWidth, &drawableHeight) != 0 ||
        windowWidth <= 0 || windowHeight <= 0) {
        return {static_cast<float>(x), static_cast<float>(y)};
    }
    return {static_cast<float>(x) * static_cast<float>(drawableWidth) / static_cast<float>(windowWidth),
            static_cast<float>(y) * static_cast<float>(drawableHeight) / static_cast<float>(windowHeight)};
}

void SdlWindow::syncTextInput() {
    const bool wanted = TextInputDispatcher::getInstance().getFocused() != nullptr;
    // SDL is called only when the state has to change, so polling each frame doesn't restart text
    // input.
    if (wanted != (SDL_IsTextInputActive() == SDL_TRUE)) {
        if (wanted) {
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    }
}

void SdlWindow::pollEvents(Listener& listener) {
    syncTextInput();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_QUIT:
            // The loop goes on after this, so the listener may still get calls for events queued
            // behind the quit.
            listener.quit();
            break;
        case SDL_MOUSEBUTTONDOWN:
            // A press counts only when none is held, and moves and releases only while one is, so
            // each touchUp follows a touchDown.
            if (event.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
                mouseDown_ = true;
                listener.touchDown(toOutputPixels(event.button.x, event.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_) listener.touchMove(toOutputPixels(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                listener.touchUp(toOutputPixels(event.button.x, event.button.y));
            }
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK) {
                // Key repeats are dropped here, so holding Escape goes back once; a held Backspace
                // below keeps deleting.
                if (event.key.repeat == 0) listener.backKey();
            } else if (event.key.keysym.sym == SDLK_BACKSPACE) {
                TextInputDispatcher::getInstance().deleteBackward();
            } else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
                TextInputDispatcher::getInstance().returnPressed();
            }
            break;
        case SDL_TEXTINPUT:
            // Typed characters arrive here as UTF-8, already composed by the keyboard layout,
            // which is why SDL_KEYDOWN handles just the editing keys.
            TextInputDispatcher::getInstance().insertText(event.text.text);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimised_) {
                minimised_ = true;
                listener.enterBackground();
            } else if ((event.window.event == SDL_WINDOWEVENT_RESTORED ||
                        event.window.event == SDL_WINDOWEVENT_SHOWN) &&
                       minimised_) {
                minimised_ = false;
                listener.enterForeground();
            }
            break;
        default:
            break;
        }
    }
    // Picks up focus changes made by the handlers above without waiting for the next poll.
    syncTextInput();
}

} // namespace engine

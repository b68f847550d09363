/*
 * Translates SDL events into engine messages, keeping the last known focus and minimised state so
 * that only changes are sent.
 */
#include "app/window/AppEvents.h"

namespace window {

AppEventResult AppEvents::Handle(engine::Engine& engine, const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
        engine.SendQuit();
        return AppEventResult::Quit;
    }
    // This event belongs to the application, not a window, so it must be handled before the window
    // filter below.
    if (event.type == SDL_APP_LOWMEMORY) {
        engine.SendLowMemory();
        return AppEventResult::None;
    }
    if (event.type != SDL_WINDOWEVENT) return AppEventResult::None;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Window managers repeat focus events; the game hears each change once.
            if (focused_) engine.SendFocus(false);
            focused_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // Focus starts as held, so the first gain at startup sends nothing.
            if (!focused_) engine.SendFocus(true);
            focused_ = true;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            // Hiding and minimising share one flag, so both together pause once.
            if (!minimised_) engine.SendPause(true);
            minimised_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            // A minimised window can come back maximised, so that ends the pause too.
            if (minimised_) engine.SendPause(false);
            minimised_ = false;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            engine.SendQuit();
            return AppEventResult::Quit;
        default:
            break;
    }
    return AppEventResult::None;
}

}  // namespace window

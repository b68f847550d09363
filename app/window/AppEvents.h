// Window-manager and system events that the game hears as application messages (focus, pause, quit, low
// memory).
#pragma once
#include <SDL.h>

#include "engine/Engine.h"

namespace window {

/// What the main loop should do after an event.
enum class AppEventResult { None, Quit };

/// Forwards focus changes, minimise/restore, close and the system's low-memory warning to the engine's
/// application messages.
class AppEvents {
  public:
    /// Sends the matching message for `event`; Quit after a close, once the engine has had SendQuit.
    AppEventResult Handle(engine::Engine& engine, const SDL_Event& event);
    /// The window is minimised: the game is in the background and runs no frames.
    bool minimised() const { return minimised_; }

  private:
    bool minimised_ = false;
    bool focused_ = true;
};

}  // namespace window

// The keyboard keys the game reads, from SDL's key state and events.
#pragma once
#include <SDL.h>

#include "engine/Input.h"

namespace window {

/// Gathers one frame of keys: the arrows as held, and Back (Esc, or a phone's back key) as pressed.
class KeyInput {
  public:
    /// Takes one event; a back key going down counts however briefly it is held (repeats do not count).
    void Handle(const SDL_Event& e);
    /// Reports the frame's keys to `input`: held while `window` has the keyboard, and Back pressed when it
    /// went down since the last report. Null `window`: nothing is held.
    void Report(SDL_Window* window, engine::Input& input);

  private:
    bool backPressed_ = false;
};

}  // namespace window

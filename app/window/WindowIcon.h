// The game's window icon, drawn from a few shapes when the window opens so that no picture file ships.
#pragma once
#include <SDL.h>

#include "app/window/Screenshot.h"

namespace window {

/// The icon as a square RGBA picture of `size` pixels: a round patch of sea, a green island and a house with
/// a red roof on it; transparent outside the circle.
PixelImage GameIcon(int size);

/// Gives `window` the game's icon (the task bar and the title bar show it).
void SetGameIcon(SDL_Window* window);

}  // namespace window

// A small scene of known shapes, colours and widgets that the window tests look for on screen.
#pragma once
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Ui.h"

namespace fixture {

inline constexpr const char* kScene = "WindowFixture";

// Where things stand, in reference units, so tests can look at the right pixels.
inline constexpr engine::Rect kLabelRect{140, 120, 800, 160};
inline constexpr engine::Rect kPressRect{290, 1500, 500, 200};
inline constexpr engine::Rect kDisabledRect{290, 1740, 500, 140};

/// Registers the fixture scene: a camera, an island, a half-revealed red cube left of centre, a blue
/// cube right of centre, a hidden yellow cube, a white label, a pressable and a disabled green button.
/// Presses, island taps and application messages are counted in the prefs (saved at once).
void Register(engine::Engine& engine);

/// Runs the fixture in a window; arguments as the game's `play`: --data-dir D, --screenshot F, --at T,
/// --click X,Y@T, --quit-at T, --window WxH, --render-scale S, --bench. Returns RunWindow's exit code (2 on
/// bad arguments).
int Main(const std::vector<std::string>& args);

/// Builds the scene program from the ES sources in an OpenGL ES 3.0 context: 0 when it links, 1 when it
/// does not (the log on stderr), 3 when no ES 3.0 context can be had.
int CompileEsShaders();

/// Draws the game's play screen, then its shop, each frame twice: with the interface's shortcuts (merged
/// draws, an opaque panel's inside put back from its copy) and without. 0 when every pair is the same picture
/// and the copy was used where it should be, 1 otherwise (which frame on stderr), 3 without a window.
int DrawWithAndWithoutTheShortcuts();

}  // namespace fixture

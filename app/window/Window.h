// The desktop front end: the game in a window that a player can play.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"

namespace window {

/// Figures a run can report back (benchmarks, diagnostics).
struct WindowStats {
    /// Frames run.
    long frames = 0;
    /// Seconds from RunWindow's start to the first frame on screen.
    double firstFrameSeconds = 0;
    /// Milliseconds each frame spent in the game's update (the engine frame and UI presses).
    std::vector<float> updateMs;
    /// Milliseconds each frame spent issuing the drawing of scene and UI (the GPU may finish later).
    std::vector<float> renderMs;
    /// Milliseconds each frame spent showing the picture (buffer swap).
    std::vector<float> presentMs;
    /// The 3D view's render scale each frame.
    std::vector<float> renderScale;
};

/// A scripted drag of the mouse: pressed at `from` at game time `at`, moved evenly to `to` over `seconds`,
/// released there. Points in reference units.
struct ScriptedDrag {
    double at = 0;
    double seconds = 0;
    engine::Vec2 from, to;
};

/// A scripted two-finger pinch about the screen centre: the finger distance is multiplied by `factor`
/// evenly over `seconds` from game time `at` (above 1 spreads the fingers, which narrows the view).
struct ScriptedPinch {
    double at = 0;
    double seconds = 0;
    float factor = 1;
};

/// How to run the window.
struct WindowOptions {
    int width = 540, height = 960;
    /// When set, write a PNG of the window at game time `screenshotAt` and exit 0.
    std::string screenshotPath;
    double screenshotAt = -1;
    /// Fixed frame time in seconds; 0 measures it, capped at 0.1 s. A fixed frame time runs unpaced.
    float fixedDt = 0;
    bool vsync = true;
    /// The 3D view's render scale for the whole run (RenderScale::kMin..kMax, or 0 to choose it from the
    /// measured drawing cost); unset, the game's setting (engine::Application::renderScale) is followed
    /// from frame to frame. Runs at a fixed frame time (screenshots) draw an automatic scale at full scale.
    std::optional<float> renderScale;
    /// Left clicks injected as mouse events at game times, at points in reference units (1080 x 1920).
    std::vector<std::pair<double, engine::Vec2>> clicks;
    /// Drags injected as mouse events.
    std::vector<ScriptedDrag> drags;
    /// Pinches, fed to the pointer as a touch-pad pinch would be.
    std::vector<ScriptedPinch> pinches;
    /// Plain mouse-wheel notches at game times (positive away from the player), turned over the screen's
    /// centre.
    std::vector<std::pair<double, int>> wheels;
    /// Called after every frame's game update (reports, benchmarks); it may change the game as input would.
    std::function<void(engine::Engine&)> afterFrame;
    /// Called once when the run ends, before the game hears that it quits.
    std::function<void(engine::Engine&)> beforeQuit;
    /// Closes the window (as the player would) once game time reaches this; negative: never.
    double quitAt = -1;
    /// Opens URLs the game asks for in the browser (never in a screenshot run).
    bool openUrls = true;
    /// When set, filled in while running.
    WindowStats* stats = nullptr;
};

/// Runs the game in a window on an engine whose scenes are registered and first scene loaded.
/// Returns the exit code: 0 after the player closed the window or a screenshot was written, 1 when
/// there is no display or no OpenGL 3.3 (with a message suggesting `brannock sim`) or the PNG failed.
int RunWindow(engine::Engine& engine, const WindowOptions& options);

}  // namespace window

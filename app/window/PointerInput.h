// Turns SDL mouse, touch and gesture events into the engine's touches, one frame at a time.
//
// The mouse is a finger; real touch screens give real fingers; ctrl + wheel and touch-pad pinches become
// two synthetic fingers moving apart or together, and the plain wheel is the desktop's own zoom. A press and
// release inside one frame still gives a Began frame followed by an Ended frame, so quick clicks are never
// lost.
#pragma once
#include <SDL.h>

#include <map>
#include <vector>

#include "app/window/Letterbox.h"
#include "engine/Input.h"

namespace window {

/// Touches of one frame and the points that went down in it (for UI presses).
struct PointerFrame {
    std::vector<engine::Touch> touches;
    /// Where fingers went down this frame, in reference units; synthetic pinch fingers are left out.
    std::vector<engine::Vec2> presses;
    /// Plain wheel notches since the last frame, positive away from the player.
    float scroll = 0;
};

/// Collects pointer events between frames.
class PointerInput {
  public:
    /// Reference units between the two synthetic pinch fingers when a pinch starts.
    static constexpr float kPinchStartDistance = 300.0f;
    /// Seconds without pinch events after which the synthetic fingers lift.
    static constexpr double kPinchIdleSeconds = 0.2;
    /// Spread factor per wheel notch.
    static constexpr float kPinchStepPerNotch = 1.15f;

    /// Feeds one event. `box` maps window units to reference units; `windowSize` (window units) scales the
    /// normalised touch coordinates; `now` is in seconds on any steady clock.
    void Handle(const SDL_Event& event, const Letterbox& box, engine::Vec2 windowSize, double now);
    /// The touches of the next frame; fingers that ended are removed after reporting it.
    PointerFrame NextFrame(double now);
    /// Lifts every finger as cancelled (the window lost focus).
    void CancelAll();
    /// Number of fingers down or about to report their end.
    size_t fingerCount() const { return fingers_.size(); }
    /// Spreads the two pinch fingers by `factor` about `centre` (reference units), putting them down first
    /// when no pinch is on; what ctrl + wheel and touch-pad pinches do, and scripted pinches too.
    void Pinch(float factor, engine::Vec2 centre, double now);
    /// The mouse's last position in reference units.
    engine::Vec2 mousePosition() const { return mouse_; }

  private:
    enum class Source { Mouse, Touch, Pinch };
    struct Finger {
        int id = 0;
        Source source = Source::Mouse;
        SDL_FingerID sdlId = 0;
        engine::Vec2 position;
        engine::Vec2 reported;
        bool began = false;
        bool ended = false;
        bool canceled = false;
    };
    Finger* FindLive(Source source, SDL_FingerID sdlId = 0);
    int FreeId() const;
    void Add(Source source, SDL_FingerID sdlId, engine::Vec2 position);
    size_t LiveTouchFingers() const;

    std::vector<Finger> fingers_;
    engine::Vec2 mouse_;
    double lastPinchEvent_ = 0;
    float pinchDistance_ = 0;
    engine::Vec2 pinchCentre_;
    float scroll_ = 0;
};

}  // namespace window

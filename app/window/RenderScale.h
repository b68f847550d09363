// How much of the window's resolution the 3D view is drawn at: fixed by the player, or chosen from how long
// drawing takes so that a slow (software) renderer keeps the machine free.
#pragma once
#include <optional>
#include <string_view>
#include <vector>

namespace window {

/// The 3D view's render scale: the share of the window's pixels along each axis that the scene is drawn
/// at before it is stretched over the view. The UI is always drawn at full resolution.
class RenderScale {
  public:
    /// The smallest and largest scale a player can fix.
    static constexpr float kMin = 0.25f, kMax = 1.0f;
    /// The scales the automatic choice steps through, largest first.
    static constexpr float kSteps[] = {1.0f, 0.75f, 0.5f};
    static constexpr int kStepCount = 3;
    /// Share of a frame's time that drawing may take before the automatic choice steps down; the rest is
    /// left to the game and to the rest of the machine.
    static constexpr double kDrawShare = 0.25;
    /// Frames whose median drawing time makes one judgement (half a second at 30 fps).
    static constexpr int kJudgedFrames = 15;
    /// A step up is taken only when the larger scale's expected drawing time is below this share of the
    /// budget, so that it does not have to come straight back down.
    static constexpr double kUpRoom = 0.6;
    /// Calm judgements in a row needed before a step up; doubled each time a step up had to be undone.
    static constexpr int kFirstUpHold = 4;

    /// A fixed scale (clamped to kMin..kMax), or the automatic choice for 0.
    explicit RenderScale(float fixed = 0);
    /// Whether the scale follows the measured drawing time.
    bool automatic() const { return fixed_ == 0; }
    /// The scale to draw the next frame at.
    float value() const { return automatic() ? kSteps[step_] : fixed_; }
    /// Takes one frame's drawing time (the CPU time it took, every thread's) and the frame's whole budget,
    /// in seconds; true when the scale changed.
    bool Observe(double drawSeconds, double frameSeconds);

  private:
    float fixed_ = 0;
    int step_ = 0;
    int calm_ = 0;
    int upHold_ = kFirstUpHold;
    bool justRose_ = false;
    std::vector<double> samples_;
};

/// CPU seconds used by the whole process so far, a software rasteriser's threads included.
double ProcessCpuSeconds();

/// Reads a render-scale setting: "auto" (0) or a number from RenderScale::kMin to kMax; nullopt otherwise.
std::optional<float> ParseRenderScale(std::string_view text);

}  // namespace window

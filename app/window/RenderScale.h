// How much of the window's resolution the 3D view is drawn at: fixed by the player, or chosen from what a
// frame costs so that a slow (software) renderer keeps the machine free.
#pragma once
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

namespace window {

/// The 3D view's render scale: the share of the window's pixels along each axis that the scene is drawn
/// at before it is stretched over the view. The UI is always drawn at full resolution.
///
/// The automatic choice does not assume that a smaller picture is cheaper: stretching it over the view
/// costs about what the fewer pixels save, except where most of the view is hidden or the scene is heavy.
/// So it tries each smaller scale while frames cost more than their share of the budget, keeps it only
/// when it measurably costs less than the scale above, and looks again now and then, less often after each
/// try that changed nothing, so that a change in what is on screen is noticed.
class RenderScale {
  public:
    /// The smallest and largest scale a player can fix.
    static constexpr float kMin = 0.25f, kMax = 1.0f;
    /// The scales the automatic choice steps through, largest first. Half scale only: stretched by a whole
    /// factor the picture is cheap to stretch, while a software rasteriser stretches a 0.75 picture more
    /// slowly than it draws the full one.
    static constexpr float kSteps[] = {1.0f, 0.5f};
    /// Share of a frame's time that drawing may take before the automatic choice tries a smaller scale;
    /// the rest is left to the game and to the rest of the machine. A software rasteriser draws the fresh
    /// island at full scale in a little more than this, and at half scale in clearly less.
    static constexpr double kDrawShare = 0.2;
    /// Frames whose median cost makes one judgement (half a second at 30 fps).
    static constexpr int kJudgedFrames = 15;
    /// A smaller scale is kept only when its cost is at most this share of the larger one's.
    static constexpr double kWorthKeeping = 0.9;
    /// Judgements to wait after the scale changed before the next try, and the longest wait: each try
    /// that ended where it started doubles the wait up to this.
    static constexpr int kFirstWait = 2, kLongestWait = 32;

    /// A fixed scale (clamped to kMin..kMax), or the automatic choice for 0, stepping through `steps`
    /// (largest first, each within kMin..kMax).
    explicit RenderScale(float fixed = 0, std::vector<float> steps = {std::begin(kSteps), std::end(kSteps)});
    /// Whether the scale follows the measured cost.
    bool automatic() const { return fixed_ == 0; }
    /// The scale to draw the next frame at.
    float value() const { return automatic() ? steps_[step_] : fixed_; }
    /// Takes one frame's drawing cost (the CPU time it took, every thread's) and the frame's whole budget,
    /// in seconds; true when the scale changed.
    bool Observe(double drawSeconds, double frameSeconds);

  private:
    enum class Try { None, Smaller, Larger };
    /// The one judgement: the median cost of the frames just drawn at step_; true when step_ changed.
    bool Judge(double cost, double budget);
    /// Moves to `step` to measure it against the cost just measured here.
    void Start(Try what, int step, double cost);

    float fixed_ = 0;
    std::vector<float> steps_;
    int step_ = 0;
    std::vector<double> samples_;
    /// The try under way: the step it left and the cost measured there.
    Try trying_ = Try::None;
    int triedFrom_ = 0;
    double triedFromCost_ = 0;
    /// Judgements left before the next try, and the wait after the next try that changes nothing.
    int hold_ = 0;
    int wait_ = kFirstWait;
    /// Whether the smaller of the last two scales measured side by side did not pay.
    bool smallerFailed_ = false;
    /// The cost of each step over the step above it, as last measured side by side.
    std::vector<double> costOverAbove_;
};

/// CPU seconds used by the whole process so far, a software rasteriser's threads included.
double ProcessCpuSeconds();

/// Reads a render-scale setting: "auto" (0) or a number from RenderScale::kMin to kMax; nullopt otherwise.
std::optional<float> ParseRenderScale(std::string_view text);

}  // namespace window

#include "app/window/RenderScale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

namespace window {

RenderScale::RenderScale(float fixed) : fixed_(fixed > 0 ? std::clamp(fixed, kMin, kMax) : 0) {
    samples_.reserve(kJudgedFrames);
}

bool RenderScale::Observe(double drawSeconds, double frameSeconds) {
    if (!automatic()) return false;
    samples_.push_back(drawSeconds);
    if (static_cast<int>(samples_.size()) < kJudgedFrames) return false;
    // The median, so that one stall (a save, the machine busy elsewhere) does not move the scale.
    std::nth_element(samples_.begin(), samples_.begin() + kJudgedFrames / 2, samples_.end());
    const double median = samples_[kJudgedFrames / 2];
    samples_.clear();
    const double budget = frameSeconds * kDrawShare;
    if (median > budget) {
        calm_ = 0;
        if (justRose_) upHold_ *= 2;
        justRose_ = false;
        if (step_ + 1 >= kStepCount) return false;
        ++step_;
        return true;
    }
    justRose_ = false;
    if (step_ == 0) return false;
    // Drawing time grows at most with the pixel count, so this overestimates the larger scale's time.
    const double ratio = kSteps[step_ - 1] / kSteps[step_];
    if (median * ratio * ratio >= budget * kUpRoom) {
        calm_ = 0;
        return false;
    }
    if (++calm_ < upHold_) return false;
    calm_ = 0;
    --step_;
    justRose_ = true;
    return true;
}

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

std::optional<float> ParseRenderScale(std::string_view text) {
    if (text == "auto") return 0.0f;
    float v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < RenderScale::kMin ||
        v > RenderScale::kMax)
        return std::nullopt;
    return v;
}

}  // namespace window

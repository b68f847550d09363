#include "app/window/RenderScale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <utility>

namespace window {

RenderScale::RenderScale(float fixed, std::vector<float> steps)
    : fixed_(fixed > 0 ? std::clamp(fixed, kMin, kMax) : 0), steps_(std::move(steps)) {
    if (steps_.empty()) steps_.push_back(kMax);
    costOverAbove_.assign(steps_.size(), 1.0);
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
    return Judge(median, frameSeconds * kDrawShare);
}

void RenderScale::Start(Try what, int step, double cost) {
    trying_ = what;
    triedFrom_ = step_;
    triedFromCost_ = cost;
    step_ = step;
}

bool RenderScale::Judge(double cost, double budget) {
    if (trying_ != Try::None) {
        // Two neighbouring scales were just measured one after the other.
        const bool wentSmaller = trying_ == Try::Smaller;
        const int lower = wentSmaller ? step_ : triedFrom_;
        const double lowerCost = wentSmaller ? cost : triedFromCost_;
        const double upperCost = wentSmaller ? triedFromCost_ : cost;
        costOverAbove_[lower] = upperCost > 0 ? lowerCost / upperCost : 1;
        const bool smallerPays = lowerCost <= kWorthKeeping * upperCost;
        smallerFailed_ = !smallerPays;
        // A smaller scale stays only where it pays; a larger one stays unless it is over its budget while
        // the smaller one paid.
        const bool stay = wentSmaller ? smallerPays : !smallerPays || upperCost <= budget;
        trying_ = Try::None;
        if (stay) {
            wait_ = hold_ = kFirstWait;
            return false;
        }
        step_ = triedFrom_;
        wait_ = std::min(wait_ * 2, kLongestWait);
        hold_ = wait_;
        return true;
    }
    // What the larger scale would cost, from how the two compared when last measured side by side: when
    // it fits, there is no reason to wait.
    const bool largerFits = step_ > 0 && cost <= budget * costOverAbove_[step_];
    if (hold_ > 0 && !largerFits) {
        --hold_;
        return false;
    }
    const bool canGoSmaller = cost > budget && step_ + 1 < static_cast<int>(steps_.size());
    // Below the full scale the larger one is looked at again now and then, since what is on screen may
    // have changed so that the smaller one no longer pays; first, when the smaller one did not pay.
    if (step_ > 0 && (largerFits || !canGoSmaller || smallerFailed_)) {
        Start(Try::Larger, step_ - 1, cost);
        return true;
    }
    if (!canGoSmaller) return false;
    Start(Try::Smaller, step_ + 1, cost);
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

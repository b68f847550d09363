#include "boosters/ShopPanel.h"

namespace UI {

namespace {
constexpr int kGemSection = 1;
constexpr int kCoinSection = 0;
constexpr float kGemScrollSeconds = 0.25f;
constexpr float kCoinScrollSeconds = 0.4f;
}  // namespace

void ShopPanel::OpenPanel() {
    BasePanel::OpenPanel();
    // A scroll still running from the last visit would drag the view away from the top again.
    engine().tweens.Cancel(scrollTween_);
    if (scrollRect) scrollRect->verticalNormalizedPosition = 1.0f;
}

void ShopPanel::ClosePanel() {
    BasePanel::ClosePanel();
}

void ShopPanel::ScrollToPosition(int position) {
    if (!scrollRect) return;
    double target = 0.0;
    float duration = 0.0f;
    if (position == kGemSection) {
        target = gemLocation;
        duration = kGemScrollSeconds;
    } else if (position == kCoinSection) {
        target = coinLocation;
        duration = kCoinScrollSeconds;
    }
    // A second request must not fight the first one over the scroll position.
    engine().tweens.Cancel(scrollTween_);
    if (duration <= 0.0f) {
        // The bottom is reached at once, not at the next tween pass.
        scrollRect->verticalNormalizedPosition = static_cast<float>(target);
        return;
    }
    engine::ScrollView* view = scrollRect;
    scrollTween_ = engine()
                       .tweens
                       .Value(&view->object(), 1.0, target, duration,
                              [view](double v) { view->verticalNormalizedPosition = static_cast<float>(v); })
                       .SetEase(engine::Ease::Linear)
                       .id();
}

}  // namespace UI

#include "services/GDPRController.h"

#include <utility>

namespace SDKBundle {
namespace {

// The accept action shared by every popup, one per engine run (a new engine stands for a new process).
struct ClickCallback {
    std::function<void()> action;
};

}  // namespace

void GDPRController::SetClickCallback(std::function<void()> action) {
    engine::Engine::Current().ProcessWide<ClickCallback>().action = std::move(action);
}

void GDPRController::OnStart() {
    if (privatePolicyLink) privatePolicyLink->AddListener([this] { OpenPrivacyLink(); });
    if (validateBtn) validateBtn->AddListener([this] { ValidateClick(); });
    if (popupTransform) SetPopupScaling();
}

void GDPRController::SliderClick(engine::Slider& slider) {
    slider.SetValue(slider.value == 0.0f ? 1.0f : 0.0f);
}

void GDPRController::ValidateClick() {
    // The popup goes only at the end of the frame; until then a second press must not accept again.
    if (accepted_) return;
    accepted_ = true;
    // A copy: the action may replace itself.
    std::function<void()> action = engine().ProcessWide<ClickCallback>().action;
    if (action) action();
    engine().Destroy(object());
}

void GDPRController::SetPopupScaling() {
    const bool narrow = popupTransform->size.x < kRelayoutWidth;
    engine().log().Debug("GDPR popup width below 1125 : " + std::string(narrow ? "True" : "False"));
    if (narrow) {
        object().SetActive(false);
        object().SetActive(true);
    }
}

}  // namespace SDKBundle

/*
 * Reads the stored size, clamps or steps it, and hands it to the canvas scaler and the label.
 * Start and every change end in Apply, which skips whichever of the two is not set.
 */
#include "boosters/InterfaceSize.h"

#include <algorithm>

namespace UI {

engine::Ref<InterfaceSize> InterfaceSize::Instance;

void InterfaceSize::OnCreate() {
    Instance = this;
}

void InterfaceSize::OnStart() {
    Apply(Percent());
}

int32_t InterfaceSize::Percent() const {
    return engine().prefs().GetIntInRange(kKey, kMinPercent, kMinPercent, kMaxPercent);
}

void InterfaceSize::SetPercent(int32_t percent) {
    percent = std::clamp(percent, kMinPercent, kMaxPercent);
    engine().prefs().SetInt(kKey, percent);
    Apply(percent);
}

void InterfaceSize::NextStep() {
    const int32_t now = Percent();
    // A size between the steps (an older build's) moves up to the next step.
    const int32_t next = (now - kMinPercent) / kStepPercent * kStepPercent + kMinPercent + kStepPercent;
    // From 110 the line above gives 100 + 25 = 125; from 150 it gives 175, past the largest, so
    // the size wraps to 100.
    SetPercent(next > kMaxPercent ? kMinPercent : next);
}

std::string InterfaceSize::Label(int32_t percent) {
    return std::to_string(percent) + " %";
}

void InterfaceSize::Apply(int32_t percent) {
    if (scaler) scaler->SetScale(static_cast<float>(percent) / 100.0f);
    if (valueText) valueText->text = Label(percent);
}

}  // namespace UI

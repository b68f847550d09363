/*
 * Holds the 3D scale to automatic or the fixed range and passes it on as a fraction to the
 * application's settings and as text to the label. NextStep chooses from what Percent accepts and
 * goes through SetPercent, which stores before applying.
 */
#include "boosters/RenderDetail.h"

#include <algorithm>

namespace UI {

engine::Ref<RenderDetail> RenderDetail::Instance;

void RenderDetail::OnCreate() {
    Instance = this;
}

void RenderDetail::OnStart() {
    Apply(Percent());
}

int32_t RenderDetail::Percent() const {
    engine::PlayerPrefs& prefs = engine().prefs();
    const int32_t stored = prefs.GetIntInRange(kKey, kAutomatic, kAutomatic, kMaxPercent);
    // The range above has to start at 0 to admit automatic, so it also lets 1 to 24 through; a
    // stored 10 is reported here and read as automatic.
    if (stored != kAutomatic && stored < kMinPercent) {
        prefs.ReportRejected(kKey, std::to_string(stored) + " is neither " + std::to_string(kAutomatic) +
                                       " nor within " + std::to_string(kMinPercent) + ".." +
                                       std::to_string(kMaxPercent));
        return kAutomatic;
    }
    return stored;
}

void RenderDetail::SetPercent(int32_t percent) {
    // Automatic bypasses the clamp, which would turn its 0 into 25.
    if (percent != kAutomatic) percent = std::clamp(percent, kMinPercent, kMaxPercent);
    engine().prefs().SetInt(kKey, percent);
    Apply(percent);
}

void RenderDetail::NextStep() {
    const int32_t now = Percent();
    if (now == kAutomatic) return SetPercent(kSteps[0]);
    // A scale between the steps (one stored by hand) moves on to the next step below it.
    for (int32_t step : kSteps)
        if (step < now) return SetPercent(step);
    // Reached from 50 or below, where no smaller step is left.
    SetPercent(kAutomatic);
}

std::string RenderDetail::Label(int32_t percent) {
    return percent == kAutomatic ? "Auto" : std::to_string(percent) + " %";
}

void RenderDetail::Apply(int32_t percent) {
    engine().app.renderScale = static_cast<float>(percent) / 100.0f;
    if (valueText) valueText->text = Label(percent);
}

}  // namespace UI

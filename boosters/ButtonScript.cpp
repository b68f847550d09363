/*
 * Runs an offer's showing as one linear tween, whose completion hides the object before resetting
 * the scheduler's delay.
 */
#include "boosters/ButtonScript.h"

#include "boosters/InGameBooster.h"

namespace TimeBonusScripts {

void ButtonScript::ShowButton() {
    object().SetActive(true);
    engine::SceneObject* offer = &object();
    auto done = [offer] {
        offer->SetActive(false);
        if (auto* scheduler = InGameBooster::Instance.get()) scheduler->ResetDelay();
    };
    auto& tweens = engine().tweens;
    if (fillAmountImage) {
        // A fill still draining from an earlier showing would end this one early.
        tweens.Cancel(fillAmountImage->object());
        fillAmountImage->fillAmount = 1.0f;
        tweens.Fill(*fillAmountImage, 0.0f, timeToFillAmount).SetEase(engine::Ease::Linear).OnComplete(done);
    } else {
        // With no fill image, a tween with an empty setter acts as a plain timer, so the offer
        // still hides after timeToFillAmount seconds.
        tweens.Value(offer, 1.0f, 0.0f, timeToFillAmount, [](float) {})
            .SetEase(engine::Ease::Linear)
            .OnComplete(done);
    }
}

}  // namespace TimeBonusScripts

// One timed bonus offer: the scheduler (InGameBooster) shows it, its fill drains over timeToFillAmount
// seconds, and when the fill is empty it hides and lets the scheduler offer the next one. What a tap on the
// offer grants is the offer button's own (a rewarded-video button).
#pragma once
#include "engine/Engine.h"
#include "engine/Ui.h"

namespace TimeBonusScripts {

/// A timed bonus offer's appearance and draining fill.
class ButtonScript : public engine::Component {
  public:
    /// The draining fill.
    engine::Image* fillAmountImage = nullptr;
    /// Seconds for the fill to drain (scene setting).
    float timeToFillAmount = 15.0f;

    /// Shows the offer and starts its fill; when the fill is empty the offer hides and the scheduler may
    /// offer again.
    void ShowButton();
};

}  // namespace TimeBonusScripts

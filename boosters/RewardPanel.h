// A small label panel that mirrors the HUD's booster countdown (BoosterManager::timerText) while it is shown.
#pragma once
#include "engine/Engine.h"
#include "engine/Ui.h"

/// Shows the booster countdown of the HUD strip.
class RewardPanel : public engine::Component {
  public:
    RewardPanel() { stepsEveryFrame = true; }

    /// The label that copies the countdown.
    engine::Text* timerText = nullptr;

  protected:
    void OnUpdate(float dt) override;
};

/*
 * Copies the HUD's countdown text every frame; a missing manager or label changes nothing.
 */
#include "boosters/RewardPanel.h"

#include "boosters/BoosterManager.h"

void RewardPanel::OnUpdate(float) {
    const BoosterManager* boosters = BoosterManager::Instance.get();
    if (!timerText || !boosters || !boosters->timerText) return;
    timerText->text = boosters->timerText->text;
}

/*
 * Fixes a money bonus from the current upgrade prices when the panel opens, then pays it plainly
 * or multiplied. Each payout raises the level, adds the money, announces it and closes through the
 * base class. OpenPanel must run first, because the payouts use the amount it stored. The close
 * button is held back by a timer started in OnEnable.
 */
#include "economy/LevelUpPanel.h"

#include "economy/EventManagerScript.h"
#include "economy/GameManager.h"
#include "economy/GamePlayGui.h"
#include "economy/HudScript.h"
#include "workers/ParticleManager.h"

namespace UI {

namespace {
constexpr float kCrossTweenSeconds = 0.3f;
constexpr float kHiddenCrossScale = 0.9f;
constexpr double kVideoFactor = 5.0;
constexpr double kGemFactor = 3.0;
constexpr int kPlainBursts = 1;
constexpr int kGemBursts = 2;
constexpr int kVideoBursts = 3;
}  // namespace

void LevelUpPanel::OnCreate() {
    hudScript = engine().FindObjectOfType<HudScript>(true);
    HideCrossButton();
}

void LevelUpPanel::OnEnable() {
    engine().scheduler.Invoke(this, kCrossButtonDelay, [this] { ShowCrossButton(); });
}

void LevelUpPanel::OnDisable() {
    HideCrossButton();
}

// Shrinks the button to 0.9 as well as hiding it, so the next ShowCrossButton can grow it back to
// 1. Cancelling first keeps a show and a hide tween from writing the same scale.
void LevelUpPanel::HideCrossButton() {
    if (!btnCloseLevelUp) return;
    btnCloseLevelUp->SetActive(false);
    engine().tweens.Cancel(*btnCloseLevelUp);
    engine().tweens.Scale(*btnCloseLevelUp, {kHiddenCrossScale, kHiddenCrossScale, kHiddenCrossScale},
                          kCrossTweenSeconds);
}

void LevelUpPanel::ShowCrossButton() {
    if (!btnCloseLevelUp) return;
    btnCloseLevelUp->SetActive(true);
    engine().tweens.Cancel(*btnCloseLevelUp);
    engine().tweens.Scale(*btnCloseLevelUp, {1, 1, 1}, kCrossTweenSeconds);
}

void LevelUpPanel::OpenPanel() {
    auto& gm = *Managers::GameManager::Instance;
    // Prices of 300, 600 and 900 add up to 1800, which becomes 600, then 6, then a bonus of 300.
    // Maximum flags are not consulted, so a finished upgrade's price still counts.
    const Money sum =
        (gm.currentEmployeeCountPrice + gm.currentSpeedUpgradePrice) + gm.currentEarningUpgradePrice;
    // One sixth of the sum, i.e. half the average price, normalised after each step.
    levelUpBonusMoney = Money::Multiply(Money::Division(Money::Division(sum, 3), 100), 50);
    if (levelUpRewardText) levelUpRewardText->text = levelUpBonusMoney.ToString();
    if (levelUpRewardX5Text)
        levelUpRewardX5Text->text = Money::Multiply(levelUpBonusMoney, kVideoFactor).ToString();
    if (levelUpRewardX3Text)
        levelUpRewardX3Text->text = Money::Multiply(levelUpBonusMoney, kGemFactor).ToString();
    BasePanel::OpenPanel();
}

// Closing is itself a payout: a virtual call to ClosePanel raises the level and adds money.
void LevelUpPanel::ClosePanel() {
    TakeBonus(levelUpBonusMoney, kPlainBursts);
}

void LevelUpPanel::GiveRewardWithRewardedVideo() {
    TakeBonus(Money::Multiply(levelUpBonusMoney, kVideoFactor), kVideoBursts);
}

void LevelUpPanel::GiveRewardWithGems() {
    auto& gm = *Managers::GameManager::Instance;
    // With the default price, 9 gems are refused and 10 are enough. A refusal changes nothing and
    // leaves the panel open for another choice.
    if (gm.totalDiamonds < gemRequiredToGetReward) {
        if (auto* gui = GamePlayGui::Instance.get()) gui->ShowNotEnoughPanel();
        return;
    }
    const Money bonus = Money::Multiply(levelUpBonusMoney, kGemFactor);
    if (hudScript) hudScript->LevelUp();
    gm.totalMoney = Money::Add(gm.totalMoney, bonus);
    EventManagerScript::MoneyUpdateCalled();
    gm.DetectDiamonds(gemRequiredToGetReward);
    BasePanel::ClosePanel();
    if (auto* effects = ParticleManager::Instance.get()) effects->ShowCoinsParticle(kGemBursts);
}

void LevelUpPanel::TakeBonus(const Money& bonus, int coinBursts) {
    auto& gm = *Managers::GameManager::Instance;
    if (hudScript) hudScript->LevelUp();
    // The total has to be updated before the event, since GamePlayGui's listener reads it to
    // redraw the label and the buttons.
    gm.totalMoney = Money::Add(gm.totalMoney, bonus);
    EventManagerScript::MoneyUpdateCalled();
    // The base close only: the overriding one would pay the plain bonus a second time.
    BasePanel::ClosePanel();
    if (auto* effects = ParticleManager::Instance.get()) effects->ShowCoinsParticle(coinBursts);
}

}  // namespace UI

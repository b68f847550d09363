// The level-up reward panel: a money bonus of half the average upgrade price, taken plainly, five times
// over for a rewarded video, or three times over for gems.
#pragma once
#include <functional>

#include "boosters/BasePanel.h"
#include "economy/Money.h"
#include "engine/Ui.h"

class HudScript;

namespace UI {

/// The level-up panel.
class LevelUpPanel : public BasePanel {
  public:
    /// Gem price of the triple bonus.
    int gemRequiredToGetReward = 10;
    /// The plain bonus.
    engine::Text* levelUpRewardText = nullptr;
    /// The triple bonus.
    engine::Text* levelUpRewardX3Text = nullptr;
    /// The quintuple bonus.
    engine::Text* levelUpRewardX5Text = nullptr;
    /// The close button, which takes the plain bonus; it appears a moment after the panel.
    engine::SceneObject* btnCloseLevelUp = nullptr;
    /// The level display to advance; looked up when the panel is first shown.
    HudScript* hudScript = nullptr;
    /// The plain bonus computed when the panel opened.
    Money levelUpBonusMoney;

    /// Computes and shows the bonus, then shows the panel.
    void OpenPanel() override;
    /// Takes the plain bonus.
    void ClosePanel() override;
    /// Takes five times the bonus; the rewarded video was watched.
    void GiveRewardWithRewardedVideo() override;
    /// Takes three times the bonus for gemRequiredToGetReward gems, or asks for the not-enough notice.
    void GiveRewardWithGems();
    /// Shows the close button.
    void ShowCrossButton();

    /// Delay between the panel appearing and its close button, in seconds.
    static constexpr float kCrossButtonDelay = 1.3f;

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void HideCrossButton();
    void TakeBonus(const Money& bonus, int coinBursts);
};

}  // namespace UI

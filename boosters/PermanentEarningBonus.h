// The earning doubler: watching a rewarded video doubles the pay of every finished block for 5 minutes; a
// second video while it runs adds 15 minutes, and after that the offer stays away until the doubler has run
// out. This component owns the offer button and its label, the step of the offer, the economy's earning
// factor, and the HUD badge that carries the countdown (PermanentEarningTimer).
//
// The step lives in Preferences::booster_permanent_state ("booster_permanent_state"): 0 no doubler, 1 after
// one video, 2 or more after two. Every change of it is saved at once, and with it the countdown and the
// economy's "IsEarningBoostEnable", so that a watched reward survives a kill.
#pragma once
#include <string>

#include "boosters/PermanentEarningTimer.h"
#include "engine/Engine.h"
#include "engine/Ui.h"

namespace Ads_Integration {
class RewardButton;
}

/// The earning doubler's offer, step and badge; reached through Instance.
class PermanentEarningBonus : public engine::Component {
  public:
    PermanentEarningBonus() { stepsEveryFrame = true; }

    /// The latest doubler created.
    static engine::Ref<PermanentEarningBonus> Instance;

    /// What a first video grants, and what a second one adds, in seconds.
    static constexpr int kFirstVideoSeconds = 300;
    static constexpr int kSecondVideoSeconds = 900;
    /// The earning factor while the doubler runs.
    static constexpr float kFactor = 2.0f;
    /// The badge's local x in place, and off screen to the left; the slide between them.
    static constexpr float kBadgeShownX = 0.0f;
    static constexpr float kBadgeHiddenX = -300.0f;
    static constexpr float kBadgeSlideSeconds = 0.25f;
    /// How often a hidden offer may start coming back, and how it grows back in.
    static constexpr float kDelayEnableSeconds = 5.0f;
    static constexpr float kReturnSeconds = 5.0f;
    static constexpr float kReturnScale = 1.2f;
    /// The least time between two label refreshes on the offer's return.
    static constexpr float kLabelRefreshSeconds = 3.0f;
    /// The offer's labels at step 0 and step 1.
    static constexpr const char* kFirstLabel = "for 5 min";
    static constexpr const char* kSecondLabel = "add 15 min";

    /// The doubler's countdown.
    PermanentEarningTimer* timer = nullptr;
    /// The offer button's label: "for 5 min" or "add 15 min".
    engine::Text* permanentBoosterTimer = nullptr;
    /// The offer button; it carries the doubler's rewarded-video button.
    engine::Button* permanentEarningButton = nullptr;
    /// The HUD badge with the countdown; slides in and out horizontally.
    engine::SceneObject* permanentEarningTimerImage = nullptr;
    /// The rewarded-video button on permanentEarningButton, found at start.
    Ads_Integration::RewardButton* _rewardButton = nullptr;
    /// Set every 5 s; lets the hidden offer start coming back once.
    bool _flagLate = false;
    /// Game time of the last label refresh on the offer's return.
    float _lT = 0.0f;

    /// A doubler video was watched: starts or extends the doubler.
    void RewardedToUser();
    /// Slides the badge in from the left.
    void ShowEarningBooster();
    /// The countdown ran out: the factor goes back to 1, the step to 0, and the badge slides out.
    void StopEarningBooster();
    /// The offer's label for the current step (unchanged from step 2 on).
    void UpdateLocalizedText();
    /// Lets the hidden offer come back.
    void DelayEnable();

    /// The offer step, "booster_permanent_state".
    static int Step();

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate(float dt) override;

  private:
    static void SetStep(int step);
    /// Switches the economy's factor and stores its flag with the next flush.
    void SetEconomy(bool on);
};

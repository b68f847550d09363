/*
 * Runs the earning doubler from the watched video to its end. RewardedToUser works out the new
 * countdown from the current step, restarts the timer, raises the economy's factor and moves the
 * step on; the timer calls StopEarningBooster when it runs out, which undoes the factor and the
 * step. In between, OnUpdate brings the hidden offer button back once a video is loaded and the
 * step still allows one. The economy's flag is always stored before the step, because saving the
 * step is what flushes the store.
 */
#include "boosters/PermanentEarningBonus.h"

#include "boosters/RewardButton.h"
#include "economy/DataManager.h"
#include "economy/GameManager.h"
#include "services/AnalyticEvents.h"
#include "services/Preferences.h"

engine::Ref<PermanentEarningBonus> PermanentEarningBonus::Instance;

int PermanentEarningBonus::Step() {
    return Preferences::Instance().Booster_permanent_state();
}

void PermanentEarningBonus::SetStep(int step) {
    // A saving setter: the whole preference set is written and the store flushed.
    Preferences::Instance().SetBooster_permanent_state(step);
}

void PermanentEarningBonus::SetEconomy(bool on) {
    // Without an economy manager only the stored flag changes.
    if (auto* gm = Managers::GameManager::Instance.get()) {
        gm->isEarningBoostEnable = on;
        gm->permanentEarningFactor = on ? kFactor : 1.0f;
    }
    // Stored now rather than with the next economy save, so the step's flush carries it.
    DataManager::IsEarningBoostEnable(on ? 1 : 0);
}

void PermanentEarningBonus::OnCreate() {
    Instance = this;
}

void PermanentEarningBonus::OnStart() {
    _rewardButton = permanentEarningButton
                        ? permanentEarningButton->object().GetComponent<Ads_Integration::RewardButton>()
                        : nullptr;
    Managers::GameManager* gm = Managers::GameManager::Instance.get();
    // The economy's flag, not the step, decides whether a doubler is still running at this start.
    if (gm && gm->isEarningBoostEnable) {
        ShowEarningBooster();
        // Shown, it reads its saved moment, so the time the game was closed is used up.
        if (timer) timer->object().SetActive(true);
        gm->permanentEarningFactor = kFactor;
    } else {
        // No doubler is running, so a step left in the store is cleared and the offer begins again
        // with the first video.
        SetStep(0);
    }
    UpdateLocalizedText();
    engine().scheduler.InvokeRepeating(this, kDelayEnableSeconds, kDelayEnableSeconds,
                                       [this] { DelayEnable(); });
}

void PermanentEarningBonus::OnUpdate(float) {
    // From step 2 on the offer stays hidden, until StopEarningBooster sets the step back to 0.
    if (!_rewardButton || !_rewardButton->rvLoaded || !_flagLate || Step() > 1 || !permanentEarningButton)
        return;
    engine::SceneObject& button = permanentEarningButton->object();
    // Leaves _flagLate set while the button is visible, so once it is hidden the return need not
    // wait for the next DelayEnable.
    if (button.activeSelf()) return;
    _flagLate = false;
    auto& tweens = engine().tweens;
    engine::SceneObject* target = &button;
    // The growth takes 5 seconds and the component may be gone by then, so the callback asks the
    // Ref again before using it.
    engine::Ref<PermanentEarningBonus> self(this);
    tweens.Scale(button, {kReturnScale, kReturnScale, kReturnScale}, kReturnSeconds)
        .OnComplete([self, target] {
            PermanentEarningBonus* bonus = self.get();
            if (!bonus) return;
            target->SetActive(true);
            bonus->engine().tweens.Cancel(*target, true);
            const double now = bonus->engine().time.time;
            // With the last refresh at 100 s, a return at 102 s leaves the label alone and one at
            // 103 s updates it.
            if (now >= static_cast<double>(bonus->_lT) + kLabelRefreshSeconds) {
                bonus->UpdateLocalizedText();
                bonus->_lT = static_cast<float>(now);
            }
        });
}

void PermanentEarningBonus::RewardedToUser() {
    const int step = Step();
    engine().log().Debug("reward of permanent booster level " + std::to_string(step));
    // A first video ignores this value and starts at 300 s. A second one with 200 s left gives 200
    // + 900 = 1100 s. From step 2 on the time left is kept as it is.
    int t = timer ? timer->remainingTime : 0;
    if (step == 0)
        t = kFirstVideoSeconds;
    else if (step == 1)
        t += kSecondVideoSeconds;
    ShowEarningBooster();
    if (timer) {
        // Hidden, it saves where it stood; StartTimer then restarts it with t seconds.
        timer->object().SetActive(false);
        engine().log().Debug("bonus permanent updated time" + std::to_string(t));
        timer->StartTimer(t);
    }
    if (permanentEarningButton) permanentEarningButton->object().SetActive(false);
    SetEconomy(true);
    // Saved with a flush: the step, the countdown's keys and the economy's flag reach the disk together.
    SetStep(step + 1);
    UpdateLocalizedText();
    // Uses the step read at the top, since the stored one has already moved on; later steps have
    // no placement and log nothing.
    const char* placement = step == 0 ? "permanent 5" : step == 1 ? "permanent 15" : nullptr;
    if (placement)
        if (auto* analytics = AnalyticEvents::Instance.get()) analytics->LogAd_rewarded_shownEvent(placement);
}

void PermanentEarningBonus::ShowEarningBooster() {
    if (!permanentEarningTimerImage) return;
    engine::SceneObject& badge = *permanentEarningTimerImage;
    // A slide-out still running would hide the badge when it ends.
    engine().tweens.Cancel(badge);
    badge.SetActive(true);
    engine::Vec3 p = badge.localPosition();
    // Starting from the hidden position makes the slide run its full way wherever the badge stood;
    // y and z are kept.
    p.x = kBadgeHiddenX;
    badge.SetLocalPosition(p);
    p.x = kBadgeShownX;
    engine().tweens.MoveLocal(badge, p, kBadgeSlideSeconds).SetEase(engine::Ease::OutBounce);
}

void PermanentEarningBonus::StopEarningBooster() {
    SetEconomy(false);
    SetStep(0);
    UpdateLocalizedText();
    if (!permanentEarningTimerImage) return;
    engine::SceneObject& badge = *permanentEarningTimerImage;
    engine().tweens.Cancel(badge);
    engine::Vec3 p = badge.localPosition();
    p.x = kBadgeHiddenX;
    engine::SceneObject* target = &badge;
    // The badge is hidden only when the slide has ended, otherwise the player would not see it
    // leave.
    engine()
        .tweens.MoveLocal(badge, p, kBadgeSlideSeconds)
        .SetEase(engine::Ease::OutBounce)
        .OnComplete([target] { target->SetActive(false); });
}

void PermanentEarningBonus::UpdateLocalizedText() {
    if (!permanentBoosterTimer) return;
    const int step = Step();
    if (step == 0)
        permanentBoosterTimer->text = kFirstLabel;
    else if (step == 1)
        permanentBoosterTimer->text = kSecondLabel;
}

void PermanentEarningBonus::DelayEnable() {
    _flagLate = true;
}

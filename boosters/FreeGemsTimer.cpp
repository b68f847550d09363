/*
 * Counts a claim's cooldown down frame by frame in memory and turns it into a stored start moment
 * whenever the button is disabled, loses focus, pauses or quits. Enabling or returning rebuilds
 * the time left from that moment and the clock, so time spent away counts too. A claim clears the
 * stored state, sets a new length, restarts the count and only then grants the gems. When the
 * count runs out, the frame update clears the stored times and unlocks the button.
 */
#include "boosters/FreeGemsTimer.h"

#include <algorithm>
#include <climits>
#include <exception>

#include "boosters/SavedCountdown.h"
#include "economy/GameManager.h"
#include "services/Preferences.h"

void FreeGemsTimer::GemsTimeInSec(float seconds) {
    _gemsTimeInSec = seconds;
    engine().prefs().SetFloat(GemsTime, seconds);
}

int FreeGemsTimer::IsGemsCollect() const {
    return engine().prefs().GetIntInRange(kIsGemsCollect, 0, INT_MIN, INT_MAX);
}

void FreeGemsTimer::IsGemsCollect(int value) {
    engine().prefs().SetInt(kIsGemsCollect, value);
}

// The order matters: the old start moment must be gone before InitializeTimer, which then begins
// at the whole length instead of resuming a used-up cooldown.
void FreeGemsTimer::ButtonClick() {
    ResetGemsTime();
    // The remote length is read right after its key went, so it is its default.
    TimeInitialize();
    InitializeTimer();
    ShowTimer();
    IsGemsCollect(1);
    Get10Gems();
    // OnUpdate returns at once while this is set, so clearing it is what starts the new countdown.
    canClaim = false;
    if (rewardButton) rewardButton->interactable = false;
}

void FreeGemsTimer::TimeInitialize() {
    // Minutes become seconds here: 1 minute is stored as 60.
    GemsTimeInSec(static_cast<float>(Preferences::Instance().FreeGemsTimer()) * 60.0f);
}

float FreeGemsTimer::StoredLength(float fallback) const {
    const engine::PlayerPrefs& prefs = engine().prefs();
    if (!prefs.HasKey(GemsTime)) return fallback;
    return prefs.GetFloatInRange(GemsTime, fallback, 0.0f, kMaxCooldownSeconds);
}

void FreeGemsTimer::InitializeTimer() {
    // The length has to be refreshed first, because Length() in the next statement is built from
    // it.
    _gemsTimeInSec = StoredLength(_gemsTimeInSec);
    timer = countdown::ResumeFromSavedStart(engine().prefs(), GemsRewardTime, engine().clock().Now(),
                                            Length(), timer);
}

void FreeGemsTimer::SaveGemsTime() {
    try {
        const engine::DateTime now = engine().clock().Now();
        // With a 60-second length and 45 seconds left, the stored start lies 15 seconds before
        // now; 20 seconds later it yields 25 seconds left.
        engine().prefs().SetString(GemsRewardTime,
                                   countdown::StartMoment(now, timer, Length()).ToRoundTrip());
        engine().prefs().SetFloat(GemsTime, _gemsTimeInSec);
    } catch (const std::exception&) {
        // A failed save is ignored; the previous values stay.
    }
    engine().log().Debug("Free Gem Timer Save");
}

std::string FreeGemsTimer::GetRemainingTime() const {
    return countdown::TwoDigits(timer.WholeHours()) + ":" + countdown::TwoDigits(timer.Minutes()) + ":" +
           countdown::TwoDigits(timer.Seconds());
}

void FreeGemsTimer::Show(engine::Text* label, bool on) {
    if (label) label->object().SetActive(on);
}

void FreeGemsTimer::ShowTimer() {
    Show(freeText, false);
    Show(gemsTimer, true);
}

void FreeGemsTimer::AfterTimeFinish() {
    IsGemsCollect(0);
    Show(freeText, true);
    Show(gemsTimer, false);
    if (rewardButton) rewardButton->interactable = true;
}

void FreeGemsTimer::ResetGemsTime() {
    engine().prefs().DeleteKey(GemsRewardTime);
    engine().prefs().DeleteKey(GemsTime);
}

void FreeGemsTimer::Get10Gems() {
    if (auto* gm = Managers::GameManager::Instance.get()) gm->UpdateDiamonds(kGems);
}

// Leaves both the store and the timer unchanged, so it can be called at any moment.
int FreeGemsTimer::RemainingSeconds() const {
    if (isActiveAndEnabled()) {
        if (canClaim) return 0;
        return static_cast<int>(std::max<int64_t>(0, timer.WholeSeconds()));
    }
    if (IsGemsCollect() != 1) return 0;
    // What the next enable would count from.
    const countdown::TimeSpan length = countdown::TimeSpan::FromSeconds(StoredLength(_gemsTimeInSec));
    const countdown::SavedStart saved =
        countdown::ReadSavedStart(engine().prefs(), GemsRewardTime, engine().clock().Now(), length);
    // A readable start gives its own time left, an absent one the whole length, and any other
    // result keeps the time held in memory.
    const countdown::TimeSpan left = saved.kind == countdown::SavedStart::Kind::Read   ? saved.left
                                     : saved.kind == countdown::SavedStart::Kind::None ? length
                                                                                       : timer;
    return static_cast<int>(std::max<int64_t>(0, left.WholeSeconds()));
}

void FreeGemsTimer::OnEnable() {
    InitializeTimer();
    if (IsGemsCollect() == 1) {
        ShowTimer();
        // A new scene's button starts pressable; locked, it must not be, or a restart would claim again
        // before the cooldown is over.
        if (rewardButton) rewardButton->interactable = false;
    }
    // The countdown always runs once enabled: a claimable button's saved time is used up already, so it
    // ends on the first frame and the button turns pressable.
    canClaim = false;
}

void FreeGemsTimer::OnUpdate(float dt) {
    if (canClaim || !gemsTimer) return;
    // The label is written before the frame's time is taken off, so it doesn't show the negative
    // value the last step may reach.
    gemsTimer->text = GetRemainingTime();
    timer = timer - countdown::TimeSpan::FromSeconds(dt);
    if (timer.TotalSeconds() <= 0.0) {
        ResetGemsTime();
        canClaim = true;
        AfterTimeFinish();
    }
}

void FreeGemsTimer::OnDisable() {
    SaveGemsTime();
}

void FreeGemsTimer::OnFocus(bool focused) {
    if (!focused)
        SaveGemsTime();
    else
        InitializeTimer();
}

// Resuming replaces the timer with one computed from the stored start, as frames don't account for
// the time spent paused.
void FreeGemsTimer::OnPause(bool paused) {
    if (paused)
        SaveGemsTime();
    else
        InitializeTimer();
}

void FreeGemsTimer::OnQuit() {
    SaveGemsTime();
}

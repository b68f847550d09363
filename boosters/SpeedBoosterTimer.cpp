/*
 * Counts one booster down by frame time and stores when it began, not what is left, so that time
 * away counts too. StartBooster fixes the store keys, then InitializeTimer picks the full or the
 * saved time. Losing focus, disabling and quitting save; regaining focus reads again. At zero the
 * update notifies the booster manager, deletes the keys and destroys the object.
 */
#include "boosters/SpeedBoosterTimer.h"

#include <exception>

#include "boosters/BoosterManager.h"

void SpeedBoosterTimer::StartBooster(bool checkSavedTime, int booster) {
    boosterToAdd = booster;
    canCheckSavedTime = checkSavedTime;
    object().SetActive(true);
    // From the base names rather than appended to the fields, so that a second start cannot double the name.
    timedRewardsTime = std::string(kTimedRewardsTime) + object().name();
    maxBoosterTimePref = std::string(kMaxBoosterTimePref) + object().name();
    started_ = true;
    InitializeTimer();
}

void SpeedBoosterTimer::InitializeTimer() {
    if (!canCheckSavedTime) {
        timer = Duration();
        return;
    }
    engine::PlayerPrefs& prefs = engine().prefs();
    // Read before the start moment, because Duration() below is computed from maxTimeInSec.
    if (prefs.HasKey(maxBoosterTimePref))
        maxTimeInSec = prefs.GetFloatInRange(maxBoosterTimePref, maxTimeInSec, 0.0f, kMaxDurationSeconds);
    const std::optional<engine::PrefEntry> saved = prefs.Entry(timedRewardsTime);
    if (!saved || (saved->type == engine::PrefType::String && saved->valueText.empty())) {
        timer = Duration();
        return;
    }
    const engine::DateTime now = engine().clock().Now();
    const std::optional<engine::DateTime> start = saved->type == engine::PrefType::String
                                                      ? countdown::ParseStartMoment(saved->valueText, now)
                                                      : std::nullopt;
    if (!start) {
        // The time left stays as it was: a fresh clone's is the template's zero, so it ends at once.
        prefs.ReportRejected(timedRewardsTime, "not a moment: " + saved->valueText.substr(0, 80));
        return;
    }
    timer = countdown::TimeLeft(*start, now, Duration());
}

void SpeedBoosterTimer::SaveBoosterTime() {
    // A countdown that was never started still has the bare base names as keys, and a finished one
    // has deleted its keys; neither may write.
    if (!canSaveData || !started_) return;
    try {
        const engine::DateTime now = engine().clock().Now();
        engine::PlayerPrefs& prefs = engine().prefs();
        // With 300 seconds in total and 180 left, the stored start is 120 seconds before now; read
        // 60 seconds later, it gives 120 left.
        prefs.SetString(timedRewardsTime, countdown::StartMoment(now, timer, Duration()).ToRoundTrip());
        prefs.SetFloat(maxBoosterTimePref, maxTimeInSec);
    } catch (const std::exception& e) {
        engine().log().Error(std::string("Exception Occur") + e.what());
    }
}

// 3725 seconds give "01h 02m 05s"; hours are not folded into days, so 90061 seconds give "25h 01m
// 01s".
std::string SpeedBoosterTimer::GetRemainingTime() const {
    return countdown::TwoDigits(timer.WholeHours()) + "h " + countdown::TwoDigits(timer.Minutes()) + "m " +
           countdown::TwoDigits(timer.Seconds()) + "s";
}

std::string SpeedBoosterTimer::GetRemainingTimeInMint() const {
    return countdown::TwoDigits(timer.Minutes()) + "m " + countdown::TwoDigits(timer.Seconds()) + "s";
}

void SpeedBoosterTimer::ResetBooster() {
    canSaveData = false;
    DeleteKeys();
    canClaim = false;
    timer = Duration();
}

void SpeedBoosterTimer::DestroyThisObject() {
    DeleteKeys();
    // Its disable on the way out would write the keys again, over those of the countdown that replaces it.
    canSaveData = false;
    engine().Destroy(object());
}

void SpeedBoosterTimer::ClaimReward() {
    engine().prefs().SetString(timedRewardsTime, engine().clock().Now().ToRoundTrip());
    timer = Duration();
    canClaim = true;
}

void SpeedBoosterTimer::DeleteKeys() {
    if (!started_) return;
    engine().prefs().DeleteKey(timedRewardsTime);
    engine().prefs().DeleteKey(maxBoosterTimePref);
}

void SpeedBoosterTimer::OnUpdate(float dt) {
    if (canClaim) return;
    timer = timer - countdown::TimeSpan::FromSeconds(dt);
    // The manager is told while this countdown is still in place. The return matters too:
    // ResetBooster refills the timer, and remainingTime would otherwise jump to the full duration.
    if (timer.TotalSeconds() <= 0.0) {
        canClaim = true;
        if (auto* manager = BoosterManager::Instance.get()) manager->DeActiveBooster(boosterToAdd);
        ResetBooster();
        DestroyThisObject();
        return;
    }
    remainingTime = static_cast<int>(timer.WholeSeconds());
}

void SpeedBoosterTimer::OnDisable() {
    SaveBoosterTime();
}

void SpeedBoosterTimer::OnFocus(bool focused) {
    if (!focused) {
        SaveBoosterTime();
        return;
    }
    if (!isActiveAndEnabled()) return;
    // Also switches a booster that began with its full time to the saved moment, so that the time
    // without focus is counted.
    canCheckSavedTime = true;
    InitializeTimer();
}

void SpeedBoosterTimer::OnQuit() {
    SaveBoosterTime();
}

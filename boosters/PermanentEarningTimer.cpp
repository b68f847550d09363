/*
 * Counts the doubler's time down each frame and keeps enough in the store to work out the time
 * left after a break. Saving writes a start moment and a duration rather than the time left, so
 * wall time that passes in between counts as used. When the time is gone, the timer hides its
 * object and tells the doubler to stop.
 */
#include "boosters/PermanentEarningTimer.h"

#include <exception>

#include "boosters/PermanentEarningBonus.h"
#include "boosters/SavedCountdown.h"
#include "services/Preferences.h"

void PermanentEarningTimer::MaxTimeInSec(float seconds) {
    _maxTimeInSec = seconds;
    engine().prefs().SetFloat(MaxEarningBoosterTime, seconds);
}

void PermanentEarningTimer::StartTimer(int updatedTime) {
    MaxTimeInSec(static_cast<float>(updatedTime));
    if (updatedTime <= 0) MaxTimeInSec(kDefaultSeconds);
    // A full timer means no time used, so the start moment saved next is now.
    timer = Duration();
    SaveBoosterTime();
    // Showing it reads back what was just saved.
    object().SetActive(true);
    // Until this is cleared, OnUpdate holds remainingTime at 0 and counts nothing.
    _canClaim = false;
}

void PermanentEarningTimer::InitializeTimer() {
    engine::PlayerPrefs& prefs = engine().prefs();
    // The duration has to be read first, because Duration() below is built from it.
    if (prefs.HasKey(MaxEarningBoosterTime))
        _maxTimeInSec =
            prefs.GetFloatInRange(MaxEarningBoosterTime, _maxTimeInSec, 0.0f, kMaxDurationSeconds);
    timer =
        countdown::ResumeFromSavedStart(prefs, BoosterRewardTime, engine().clock().Now(), Duration(), timer);
}

void PermanentEarningTimer::SaveBoosterTime() {
    try {
        const engine::DateTime now = engine().clock().Now();
        // With 120 of 300 seconds left, the stored moment lies 180 seconds back; resumed a minute
        // later, 60 seconds remain.
        engine().prefs().SetString(BoosterRewardTime,
                                   countdown::StartMoment(now, timer, Duration()).ToRoundTrip());
        engine().prefs().SetFloat(MaxEarningBoosterTime, _maxTimeInSec);
    } catch (const std::exception&) {
        // Saving reports nothing; the previous values stay.
    }
}

std::string PermanentEarningTimer::GetRemainingTime() const {
    return countdown::TwoDigits(timer.Minutes()) + ":" + countdown::TwoDigits(timer.Seconds()) + "s";
}

void PermanentEarningTimer::OnEnable() {
    InitializeTimer();
}

void PermanentEarningTimer::OnUpdate(float dt) {
    if (_canClaim) {
        remainingTime = 0;
        return;
    }
    timer = timer - countdown::TimeSpan::FromSeconds(dt);
    if (timer.TotalSeconds() <= 0.0) {
        object().SetActive(false);
        // Keeps the ending from running again on later updates; the lines below still refresh the
        // seconds and the text one last time.
        _canClaim = true;
        if (auto* bonus = PermanentEarningBonus::Instance.get()) bonus->StopEarningBooster();
        Preferences& prefs = Preferences::Instance();
        // The doubler has put the step back already; it is saved again only when it has not.
        if (prefs.Booster_permanent_state() != 0) prefs.SetBooster_permanent_state(0);
    }
    remainingTime = static_cast<int>(timer.WholeSeconds());
    if (timerText) timerText->text = GetRemainingTime();
}

void PermanentEarningTimer::OnDisable() {
    SaveBoosterTime();
}

// A hidden countdown is not read back on focus, since OnEnable does that when it is next shown.
void PermanentEarningTimer::OnFocus(bool focused) {
    if (!focused)
        SaveBoosterTime();
    else if (isActiveAndEnabled())
        InitializeTimer();
}

void PermanentEarningTimer::OnPause(bool paused) {
    if (paused)
        SaveBoosterTime();
    else
        InitializeTimer();
}

void PermanentEarningTimer::OnQuit() {
    SaveBoosterTime();
}

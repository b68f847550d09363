// The earning doubler's countdown, inside its HUD badge. It subtracts every frame's time, keeps its start
// moment and duration in the store so that the doubler runs down while the game is in the background or
// closed, and ends the doubler when it runs out.
//
// Stored: "_boosterRewardTime", the start moment (now minus the time already used) as round-trip text, and
// "_maxEarningBoosterTime", the duration in seconds as a float. It saves when it is hidden, when focus is
// lost, when the application pauses and when it quits, and reads them back when it is shown, when focus
// returns and when the application resumes.
#pragma once
#include <string>

#include "boosters/CountdownTime.h"
#include "engine/Engine.h"
#include "engine/Ui.h"

/// The doubler's persisted countdown. Its object starts hidden; the doubler shows it.
class PermanentEarningTimer : public engine::Component {
  public:
    PermanentEarningTimer() { stepsEveryFrame = true; }

    /// The doubler's duration when none is given, in seconds.
    static constexpr float kDefaultSeconds = 300.0f;
    /// The longest duration a save may hold, in seconds (a little over three years).
    static constexpr float kMaxDurationSeconds = 1e8f;
    /// The store keys.
    static constexpr const char* BoosterRewardTime = "_boosterRewardTime";
    static constexpr const char* MaxEarningBoosterTime = "_maxEarningBoosterTime";
    /// The round-trip date-time pattern of the start moment.
    static constexpr const char* Fmt = "O";

    /// Time left.
    countdown::TimeSpan timer;
    /// The countdown text inside the badge.
    engine::Text* timerText = nullptr;
    /// Set once the countdown has run out; nothing is counted while set.
    bool _canClaim = false;
    /// Whole seconds left, truncated toward zero; refreshed every frame.
    int remainingTime = 0;

    /// The duration in seconds.
    float MaxTimeInSec() const { return _maxTimeInSec; }
    /// Sets the duration and stores it under "_maxEarningBoosterTime".
    void MaxTimeInSec(float seconds);

    /// Restarts the countdown with `updatedTime` seconds (300 when that is 0 or less), saves it and shows it.
    void StartTimer(int updatedTime);
    /// Sets the time left from the stored start moment and duration, or to the whole duration.
    void InitializeTimer();
    /// Stores the start moment and the duration.
    void SaveBoosterTime();
    /// "{0:00}:{1:00}s": the minutes within the hour and the seconds of the time left ("17:05s").
    std::string GetRemainingTime() const;

  protected:
    void OnEnable() override;
    void OnUpdate(float dt) override;
    void OnDisable() override;
    void OnFocus(bool focused) override;
    void OnPause(bool paused) override;
    void OnQuit() override;

  private:
    countdown::TimeSpan Duration() const { return countdown::TimeSpan::FromSeconds(_maxTimeInSec); }

    float _maxTimeInSec = kDefaultSeconds;
};

// The countdown of one active speed booster. The booster manager clones it from a hidden template for every
// multiplier that becomes active, names the clone "BoosterTimer-" + multiplier and starts it; the countdown
// then subtracts every frame's time, keeps its start moment and duration in the store so that it runs down
// while the game is in the background or closed, and calls the manager back when it runs out.
//
// Stored under the countdown's name N: "TimedRewardsTime" + N, the start moment (now minus the time already
// used) as round-trip text, and "MaxBoosterTimePref" + N, the duration in seconds as a float.
//
// It saves when it is disabled, when the application loses focus and when it quits, and re-reads its start
// moment when focus comes back. It has no pause handler: focus changes, not pauses, carry it across the
// background.
#pragma once
#include <string>

#include "boosters/CountdownTime.h"
#include "engine/Engine.h"

/// One booster's persisted countdown.
class SpeedBoosterTimer : public engine::CopyableComponent<SpeedBoosterTimer> {
  public:
    SpeedBoosterTimer() { stepsEveryFrame = true; }

    /// The longest duration a countdown runs or a save may hold, in seconds (a little over three years).
    static constexpr float kMaxDurationSeconds = 1e8f;
    /// Base of the start-moment key; the countdown's name is appended.
    static constexpr const char* kTimedRewardsTime = "TimedRewardsTime";
    /// Base of the duration key; the countdown's name is appended.
    static constexpr const char* kMaxBoosterTimePref = "MaxBoosterTimePref";

    /// Time left.
    countdown::TimeSpan timer;
    /// Total duration in seconds: set by the manager for a new booster, read from the store for a restored
    /// one. The template's own 0 makes a restored countdown without a saved duration end at once.
    float maxTimeInSec = 0.0f;
    /// Whole seconds left, truncated toward zero; refreshed every frame while counting.
    int remainingTime = 0;
    /// The multiplier of this booster.
    int boosterToAdd = 0;
    /// Set once the countdown has run out; nothing is counted while set.
    bool canClaim = false;
    /// Store key of the start moment.
    std::string timedRewardsTime = kTimedRewardsTime;
    /// Store key of the duration.
    std::string maxBoosterTimePref = kMaxBoosterTimePref;
    /// The round-trip date-time pattern of the start moment.
    static constexpr const char* Fmt = "O";
    /// Start from the saved moment instead of the full duration.
    bool canCheckSavedTime = false;
    /// Saving allowed; cleared when the countdown expires, is deleted or is replaced.
    bool canSaveData = true;

    /// Takes the multiplier, shows the countdown, takes its store keys from its current name and sets the
    /// time left: from the saved moment and duration when `canCheckSavedTime`, else the whole duration.
    void StartBooster(bool canCheckSavedTime, int booster);
    /// Sets the time left from the saved moment and duration, or to the whole duration.
    void InitializeTimer();
    /// Writes the start moment and the duration, unless saving is over for this countdown.
    void SaveBoosterTime();
    /// "{0:00}h {1:00}m {2:00}s": whole hours, then minutes and seconds within them.
    std::string GetRemainingTime() const;
    /// "{0:00}m {1:00}s": minutes within the hour and seconds; hours are not shown.
    std::string GetRemainingTimeInMint() const;
    /// After expiry: no more saving, both keys deleted, the time left back to the duration.
    void ResetBooster();
    /// Deletes both keys and destroys the countdown; it never saves again.
    void DestroyThisObject();
    /// Restarts the countdown from now and marks it claimed; for a scene button, not called by the game.
    void ClaimReward();

    /// The duration as a span (seconds rounded to the millisecond).
    countdown::TimeSpan Duration() const { return countdown::TimeSpan::FromSeconds(maxTimeInSec); }

  protected:
    void OnUpdate(float dt) override;
    void OnDisable() override;
    void OnFocus(bool focused) override;
    void OnQuit() override;

  private:
    void DeleteKeys();
    // Started by the manager: its keys carry its name from then on.
    bool started_ = false;
};

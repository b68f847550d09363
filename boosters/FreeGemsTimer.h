// The free-gems button: a press gives the player 10 gems and locks the button for a cooldown, during which it
// shows the time left; when the cooldown is over it shows its free label again and can be pressed. The
// cooldown is kept in the store as a start moment and a length, so that it runs on while the game is in the
// background or closed.
//
// Stored: "FreeGemsTimerFreeGemsRewardedTime", the start moment (now minus the time already used) as
// round-trip text; "FreeGemsTimer", the length in seconds as a float (the same key under which Preferences
// reads the remotely tuned length as an int number of minutes: a claim deletes the key and then reads that,
// so every cooldown is that length's default of one minute); "IsGemsCollect", 1 from a claim until the end of
// the cooldown.
#pragma once
#include <string>

#include "boosters/CountdownTime.h"
#include "engine/Engine.h"
#include "engine/Ui.h"

/// The free-gems claim button and its persisted cooldown.
class FreeGemsTimer : public engine::Component {
  public:
    FreeGemsTimer() { stepsEveryFrame = true; }

    /// The gems a claim gives.
    static constexpr int kGems = 10;
    /// The longest cooldown a save may hold, in seconds: the remote length goes up to a week.
    static constexpr float kMaxCooldownSeconds = 7.0f * 24.0f * 3600.0f;
    /// The store keys.
    static constexpr const char* GemsRewardTime = "FreeGemsTimerFreeGemsRewardedTime";
    static constexpr const char* GemsTime = "FreeGemsTimer";
    static constexpr const char* kIsGemsCollect = "IsGemsCollect";
    /// The round-trip date-time pattern of the start moment.
    static constexpr const char* Fmt = "O";

    /// Cooldown time left.
    countdown::TimeSpan timer;
    /// The claim button.
    engine::Button* rewardButton = nullptr;
    /// Shown while the gems can be claimed.
    engine::Text* freeText = nullptr;
    /// The cooldown text, shown while locked.
    engine::Text* gemsTimer = nullptr;
    /// The cooldown has ended and nothing is counted.
    bool canClaim = false;

    /// The cooldown length in seconds.
    float GemsTimeInSec() const { return _gemsTimeInSec; }
    /// Sets the length and stores it under "FreeGemsTimer".
    void GemsTimeInSec(float seconds);
    /// "IsGemsCollect": 1 while locked after a claim (any other int is claimable).
    int IsGemsCollect() const;
    void IsGemsCollect(int value);

    /// The claim: 10 gems, and the button locks for the cooldown.
    void ButtonClick();
    /// Takes the cooldown length from the remote value, in minutes.
    void TimeInitialize();
    /// Sets the time left from the stored start moment and length, or to the whole length.
    void InitializeTimer();
    /// Stores the start moment and the length.
    void SaveGemsTime();
    /// "{0:00}:{1:00}:{2:00}": whole hours, then the minutes and seconds within them.
    std::string GetRemainingTime() const;
    /// Hides the free label and shows the cooldown.
    void ShowTimer();
    /// The cooldown is over: claimable, the free label back, the button pressable.
    void AfterTimeFinish();
    /// Deletes the stored start moment and length.
    void ResetGemsTime();
    /// Gives the claim's gems through the economy.
    void Get10Gems();

    /// Whole seconds of cooldown left now (0 when claimable), also while the button is not shown, from the
    /// store; for reports and scripted players.
    int RemainingSeconds() const;

  protected:
    void OnEnable() override;
    void OnUpdate(float dt) override;
    void OnDisable() override;
    void OnFocus(bool focused) override;
    void OnPause(bool paused) override;
    void OnQuit() override;

  private:
    countdown::TimeSpan Length() const { return countdown::TimeSpan::FromSeconds(_gemsTimeInSec); }
    /// The stored length, or `fallback` when none is stored or it is outside 0 to kMaxCooldownSeconds.
    float StoredLength(float fallback) const;
    static void Show(engine::Text* label, bool on);

    float _gemsTimeInSec = 0.0f;
};

// The player's sound, music and vibration settings, and the game's short vibrations.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/Engine.h"
#include "services/Vibration.h"

/// Keeps the three settings in the preference store (1 = on) and vibrates when vibration is on.
class SoundManager : public engine::Component {
  public:
    /// The live settings object; the first live one in a scene keeps the slot.
    static engine::Ref<SoundManager> Instance;

    /// Whether sound effects play: 1 on, anything else off; 1 when never set or not an int (logged once).
    int32_t IsSoundOn() const;
    /// Stores the sound setting (not flushed).
    void SetIsSoundOn(int32_t value);
    /// Whether music plays: 1 on, anything else off; 1 when never set or not an int (logged once).
    int32_t IsMusicOn() const;
    /// Stores the music setting (not flushed).
    void SetIsMusicOn(int32_t value);
    /// Whether the phone vibrates: 1 on, anything else off; 1 when never set or not an int (logged once).
    int32_t IsVibrationOn() const;
    /// Stores the vibration setting (not flushed).
    void SetIsVibrationOn(int32_t value);

    /// Vibrates for `vibrationValue` milliseconds (truncated) on the platform's motor when vibration is on;
    /// `feedback` is unused.
    void PlayVibration(float vibrationValue, int feedback = 0);

    /// Whether the platform has a motor to vibrate.
    bool CanVibrate() const;

    /// Replaces the platform's motor for this engine run (see Platform).
    void SetVibration(std::unique_ptr<Vibration> vibration);

  protected:
    void OnCreate() override;
};

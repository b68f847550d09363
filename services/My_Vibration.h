// A short vibration for any caller, whatever the player's vibration setting.
#pragma once

/// Vibrates through the platform's motor.
class My_Vibration {
  public:
    /// Vibrates for 7 milliseconds on the current engine's platform, ignoring the vibration setting.
    static void VibrateIt();
};

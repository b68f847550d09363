// The phone's vibration motor, behind an interface so a desktop build and tests can stand in for it.
#pragma once

namespace engine {
class Log;
}

/// Vibrates the device.
class Vibration {
  public:
    virtual ~Vibration() = default;
    /// Vibrates for about `milliseconds`.
    virtual void Vibrate(int milliseconds) = 0;
    /// Whether the device has a motor at all; without one the settings offer no vibration switch.
    virtual bool HasVibrator() const { return true; }
};

/// The desktop stand-in: a computer has no motor, so each request becomes a debug log line.
class DesktopVibration final : public Vibration {
  public:
    /// A stand-in writing to `log`.
    explicit DesktopVibration(engine::Log& log) : log_(log) {}
    /// Writes "Vibrate <ms> ms" to the debug log.
    void Vibrate(int milliseconds) override;
    /// A computer has no motor.
    bool HasVibrator() const override { return false; }

  private:
    engine::Log& log_;
};

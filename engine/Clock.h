// Wall clock: the local date and time, replaceable by tests and headless runs.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// A moment with the UTC offset of the place it was read in.
struct DateTime {
    /// Microseconds since 1970-01-01T00:00:00Z.
    int64_t unixMicros = 0;
    /// Local offset from UTC in minutes (e.g. +60 for UTC+01:00).
    int offsetMinutes = 0;

    /// The round-trip text "yyyy-MM-ddTHH:mm:ss.fffffff+hh:mm" in local time.
    std::string ToRoundTrip() const;
    /// Parses the round-trip text (also "Z" and fewer fraction digits); empty for anything else.
    static std::optional<DateTime> ParseRoundTrip(std::string_view text);
    /// Parses "2026-12-22T10:00:00Z" / "...+01:00" / "2026-12-22T10:00:00" (taken as UTC) / "2026-12-22".
    static std::optional<DateTime> ParseIso8601(std::string_view text);
    /// Seconds from `earlier` to this moment.
    double SecondsSince(const DateTime& earlier) const { return (unixMicros - earlier.unixMicros) / 1e6; }
    /// This moment moved by `seconds`, same offset.
    DateTime Plus(double seconds) const;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

/// Source of the current local time.
class WallClock {
  public:
    virtual ~WallClock() = default;
    /// The current local time.
    virtual DateTime Now() const = 0;
};

/// The machine's clock and time zone.
class SystemClock final : public WallClock {
  public:
    DateTime Now() const override;
};

/// A clock that only moves when told to; for tests.
class FakeClock final : public WallClock {
  public:
    explicit FakeClock(DateTime start = {1798761600LL * 1000000, 0}) : now_(start) {}
    DateTime Now() const override { return now_; }
    void Set(DateTime t) { now_ = t; }
    void Advance(double seconds) { now_ = now_.Plus(seconds); }

  private:
    DateTime now_;
};

/// A clock that runs with game time from a fixed start, plus any time skipped on purpose; for `sim`.
class GameTimeClock final : public WallClock {
  public:
    GameTimeClock(DateTime start, std::function<double()> gameTime)
        : start_(start), gameTime_(std::move(gameTime)) {}
    DateTime Now() const override { return start_.Plus(gameTime_() + skipped_); }
    /// Moves the wall clock forward without game time passing (the player is away).
    void Skip(double seconds) { skipped_ += seconds; }

  private:
    DateTime start_;
    std::function<double()> gameTime_;
    double skipped_ = 0;
};

}  // namespace engine

// Time spans and stored start moments: what every countdown that survives a restart shares (the speed
// boosters here, and any later timed reward).
//
// A persisted countdown keeps its time left as a span of 100-ns ticks, stores the moment it started (now
// minus the time already used) as round-trip text, and on start or return takes the time left as start
// moment minus now plus its duration. Moments are compared as absolute instants, so a daylight-saving
// change while the game is closed neither adds nor takes an hour.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Clock.h"

namespace countdown {

/// A signed length of time in 100-ns ticks.
struct TimeSpan {
    static constexpr int64_t kTicksPerMillisecond = 10'000;
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;

    int64_t ticks = 0;

    /// Seconds rounded to the nearest whole millisecond, halves away from zero (a 16.667 ms frame is 17 ms);
    /// NaN is zero and anything beyond ten thousand years either way stops there.
    static TimeSpan FromSeconds(double seconds);
    /// The span in seconds, fractions included.
    double TotalSeconds() const { return static_cast<double>(ticks) / kTicksPerSecond; }
    /// Whole seconds, truncated toward zero.
    int64_t WholeSeconds() const { return ticks / kTicksPerSecond; }
    /// Whole hours, truncated toward zero (25 hours stay 25, not 1).
    int64_t WholeHours() const { return ticks / kTicksPerHour; }
    /// The minutes within the hour, -59 to 59 (negative only for a negative span).
    int Minutes() const { return static_cast<int>(ticks / kTicksPerMinute % 60); }
    /// The seconds within the minute, -59 to 59 (negative only for a negative span).
    int Seconds() const { return static_cast<int>(ticks / kTicksPerSecond % 60); }

    friend TimeSpan operator+(TimeSpan a, TimeSpan b) { return {a.ticks + b.ticks}; }
    friend TimeSpan operator-(TimeSpan a, TimeSpan b) { return {a.ticks - b.ticks}; }
    friend bool operator==(TimeSpan, TimeSpan) = default;
    friend auto operator<=>(TimeSpan, TimeSpan) = default;
};

/// The span from `earlier` to `later` (negative when `later` comes first), by their absolute instants.
TimeSpan Between(const engine::DateTime& earlier, const engine::DateTime& later);

/// `moment` moved by `span`, keeping its offset.
engine::DateTime Shifted(const engine::DateTime& moment, TimeSpan span);

/// A stored start moment in the round-trip pattern. A text without an offset from UTC is a local time and
/// is read in the offset `now` has; empty when the text is not a moment.
std::optional<engine::DateTime> ParseStartMoment(std::string_view text, const engine::DateTime& now);

/// The time left at `now` of a countdown of `duration` that started at `start`. Never more than the whole
/// duration: a wall clock set back before the start moment gives no time for free.
TimeSpan TimeLeft(const engine::DateTime& start, const engine::DateTime& now, TimeSpan duration);

/// The start moment to store at `now` for a countdown of `duration` with `left` to go.
engine::DateTime StartMoment(const engine::DateTime& now, TimeSpan left, TimeSpan duration);

/// "{0:00}": at least two digits, zero-padded, with a minus sign before them when negative ("05", "-05").
std::string TwoDigits(int64_t value);

}  // namespace countdown

#include "boosters/CountdownTime.h"

#include <cmath>

namespace countdown {
namespace {

// Ten thousand years of milliseconds: past any duration and any stored moment, and inside int64
// once turned into ticks.
constexpr double kMaxMilliseconds = 1e4 * 365.25 * 86400.0 * 1000.0;

// Whether a round-trip text names its offset from UTC ("Z" or "+hh:mm" / "-hh:mm" at its end).
bool HasOffset(std::string_view text) {
    if (!text.empty() && text.back() == 'Z') return true;
    if (text.size() < 6) return false;
    const char sign = text[text.size() - 6];
    return (sign == '+' || sign == '-') && text[text.size() - 3] == ':';
}

}  // namespace

TimeSpan TimeSpan::FromSeconds(double seconds) {
    double ms = seconds * 1000.0;
    if (std::isnan(ms)) return {};
    ms = ms >= 0.0 ? ms + 0.5 : ms - 0.5;
    if (ms > kMaxMilliseconds) ms = kMaxMilliseconds;
    if (ms < -kMaxMilliseconds) ms = -kMaxMilliseconds;
    return {static_cast<int64_t>(ms) * kTicksPerMillisecond};
}

TimeSpan Between(const engine::DateTime& earlier, const engine::DateTime& later) {
    // A microsecond is ten ticks.
    return {(later.unixMicros - earlier.unixMicros) * 10};
}

engine::DateTime Shifted(const engine::DateTime& moment, TimeSpan span) {
    return {moment.unixMicros + span.ticks / 10, moment.offsetMinutes};
}

std::optional<engine::DateTime> ParseStartMoment(std::string_view text, const engine::DateTime& now) {
    std::optional<engine::DateTime> moment = engine::DateTime::ParseRoundTrip(text);
    if (!moment || HasOffset(text)) return moment;
    // Read as if it were UTC: the local clock then showed this time, which is `offset` earlier in UTC.
    const int64_t offsetMicros = static_cast<int64_t>(now.offsetMinutes) * 60 * 1'000'000;
    return engine::DateTime{moment->unixMicros - offsetMicros, now.offsetMinutes};
}

TimeSpan TimeLeft(const engine::DateTime& start, const engine::DateTime& now, TimeSpan duration) {
    const TimeSpan left = Between(now, start) + duration;
    return left > duration ? duration : left;
}

engine::DateTime StartMoment(const engine::DateTime& now, TimeSpan left, TimeSpan duration) {
    return Shifted(now, left - duration);
}

std::string TwoDigits(int64_t value) {
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    if (digits.size() < 2) digits.insert(0, 1, '0');
    return value < 0 ? "-" + digits : digits;
}

}  // namespace countdown

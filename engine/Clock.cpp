/*
 * Turns a DateTime into text and back, and reads the machine's clock. Text is checked field by
 * field, its date becomes a day count, and the zone offset is taken off to give UTC microseconds;
 * writing runs the same path backwards, adding the offset before splitting into days and time of
 * day. The two day-count functions are inverses of each other, so a change to one needs the
 * matching change in the other. Malformed text yields an empty optional, not an exception.
 */
#include "engine/Clock.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace engine {
namespace {

// Days from civil date, proleptic Gregorian (Howard Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the previous year, so a leap day is the last day of
    // its year: 2024-02-29 is computed in year 2023.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The constant makes 1970-01-01 day 0: era 4 and day-of-era 135080 give 584388 + 135080 -
    // 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Taking out the leap days first keeps the last day of an era in year 399: (146096 - 100 + 4 -
    // 1) / 365 = 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

// Needs m from 1 to 12, since it indexes the table.
int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

// Rounds down where plain division rounds toward zero: -1 by 1000000 gives -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// A failed Lit leaves the position alone, so it can probe for optional parts; a failed Digits may
// have consumed some characters, so the caller must give up.
struct Reader {
    std::string_view s;
    size_t i = 0;
    bool Digits(int n, int& out) {
        out = 0;
        for (int k = 0; k < n; ++k) {
            if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
            out = out * 10 + (s[i++] - '0');
        }
        return true;
    }
    bool Lit(char c) {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    bool End() const { return i == s.size(); }
};

// Shared parser: date, optional time with fraction, optional zone. `needTime` for the round-trip form.
std::optional<DateTime> Parse(std::string_view text, bool needTime) {
    Reader r{text};
    int y, mo, d, h = 0, mi = 0, se = 0;
    if (!r.Digits(4, y) || !r.Lit('-') || !r.Digits(2, mo) || !r.Lit('-') || !r.Digits(2, d))
        return std::nullopt;
    // The month range is tested first because DaysInMonth relies on it.
    if (mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo)) return std::nullopt;
    int64_t micros = 0;
    int offset = 0;
    if (r.Lit('T') || r.Lit(' ')) {
        if (!r.Digits(2, h) || !r.Lit(':') || !r.Digits(2, mi) || !r.Lit(':') || !r.Digits(2, se))
            return std::nullopt;
        if (h > 23 || mi > 59 || se > 59) return std::nullopt;
        if (r.Lit('.')) {
            // Up to seven digits (100 ns); the seventh is below our resolution and dropped.
            int64_t scale = 1000000;
            int count = 0;
            while (!r.End() && r.s[r.i] >= '0' && r.s[r.i] <= '9') {
                if (count < 6) {
                    // The first digit is worth 100000 microseconds, so ".5" gives 500000.
                    scale /= 10;
                    micros += (r.s[r.i] - '0') * scale;
                }
                ++r.i;
                ++count;
            }
            if (count == 0 || count > 7) return std::nullopt;
        }
        if (r.Lit('Z')) {
            offset = 0;
        } else if (!r.End() && (r.s[r.i] == '+' || r.s[r.i] == '-')) {
            int sign = r.s[r.i++] == '-' ? -1 : 1;
            int oh, om;
            if (!r.Digits(2, oh) || !r.Lit(':') || !r.Digits(2, om)) return std::nullopt;
            if (oh > 14 || om > 59 || (oh == 14 && om > 0)) return std::nullopt;
            // The sign covers the minutes too: -03:30 is -210.
            offset = sign * (oh * 60 + om);
        }
    } else if (needTime) {
        return std::nullopt;
    }
    // Rejects trailing text, including a zone after a bare date, as zones are read only after a
    // time.
    if (!r.End()) return std::nullopt;
    int64_t days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    int64_t localSeconds = days * 86400 + h * 3600 + mi * 60 + se;
    // The fields are local time, so 10:00+01:00 is stored as 09:00 UTC.
    return DateTime{(localSeconds - offset * 60) * 1000000 + micros, offset};
}

}  // namespace

std::string DateTime::ToRoundTrip() const {
    int64_t local = unixMicros + static_cast<int64_t>(offsetMinutes) * 60 * 1000000;
    // Rounding down keeps the fraction non-negative before 1970: -1 microsecond is second -1 plus
    // 999999.
    int64_t secs = FloorDiv(local, 1000000);
    int64_t frac = local - secs * 1000000;
    int64_t days = FloorDiv(secs, 86400);
    int64_t sod = secs - days * 86400;
    int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    // The sign is printed separately, because -30 / 60 is 0 and would lose it.
    int off = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%06lld0%c%02d:%02d",
                  static_cast<long long>(y), m, d, static_cast<long long>(sod / 3600),
                  static_cast<long long>(sod / 60 % 60), static_cast<long long>(sod % 60),
                  static_cast<long long>(frac), offsetMinutes < 0 ? '-' : '+', off / 60, off % 60);
    return buf;
}

std::optional<DateTime> DateTime::ParseRoundTrip(std::string_view text) {
    return Parse(text, true);
}
std::optional<DateTime> DateTime::ParseIso8601(std::string_view text) {
    return Parse(text, false);
}

DateTime DateTime::Plus(double seconds) const {
    // Rounds to the nearest microsecond; negative seconds move back.
    return {unixMicros + static_cast<int64_t>(std::llround(seconds * 1e6)), offsetMinutes};
}

DateTime SystemClock::Now() const {
    auto now = std::chrono::system_clock::now();
    int64_t micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    std::time_t t = static_cast<std::time_t>(micros / 1000000);
    // The offset is looked up for this very instant, so it follows daylight saving.
    std::tm local{};
    localtime_r(&t, &local);
    return {micros, static_cast<int>(local.tm_gmtoff / 60)};
}

}  // namespace engine

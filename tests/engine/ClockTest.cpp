// The wall clock: round-trip date texts and the clocks tests and headless runs put in place of the real one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/Clock.h"
#include "engine/Engine.h"

namespace engine {
namespace {

// Checks that round-trip date text turns into microseconds since 1970 plus an offset in minutes,
// and that printing gives one fixed form with seven decimals. Moments are then shifted by seconds
// and compared, and the same DateTime values drive a fake clock, a clock fed by engine time and
// the machine's clock. The engine reads whichever clock was handed to it last, so a test swaps
// clocks without touching the code that asks for the time. Expected moments are written as whole
// seconds times this constant.
constexpr int64_t kSecond = 1000000;

TEST(DateTimeTest, RoundTripTextKeepsTheMomentAndTheOffset) {
    const std::string text = "2026-12-22T23:09:57.1234560+01:00";
    std::optional<DateTime> t = DateTime::ParseRoundTrip(text);
    ASSERT_TRUE(t);
    // 23:09:57 at +01:00 is 22:09:57 UTC, so the hour is taken off before counting. Six of the
    // seven decimals fit in microseconds; the text ends in 0, so nothing is lost on the way back.
    EXPECT_EQ(t->unixMicros, 1797977397123456);
    EXPECT_EQ(t->offsetMinutes, 60);
    EXPECT_EQ(t->ToRoundTrip(), text);
}

TEST(DateTimeTest, ParsesTheForms) {
    struct Case {
        const char* text;
        int64_t unixMicros;
        int offsetMinutes;
        const char* printed;
    };
    // The -05:30 row is 05:30 UTC, 19800 seconds after that day's UTC midnight. The 1969 row is
    // one microsecond before zero, where a division that rounds towards zero would print the wrong
    // second.
    const Case cases[] = {
        {"2026-12-22T10:00:00Z", 1797933600 * kSecond, 0, "2026-12-22T10:00:00.0000000+00:00"},
        {"2026-12-22T10:00:00.5Z", 1797933600 * kSecond + 500000, 0, "2026-12-22T10:00:00.5000000+00:00"},
        {"2026-12-22T11:00:00.000001+01:00", 1797933600 * kSecond + 1, 60,
         "2026-12-22T11:00:00.0000010+01:00"},
        {"2024-02-29T00:00:00.0000000-05:30", 1709184600 * kSecond, -330,
         "2024-02-29T00:00:00.0000000-05:30"},
        {"1969-12-31T23:59:59.9999990+00:00", -1, 0, "1969-12-31T23:59:59.9999990+00:00"},
        // No zone: taken as UTC.
        {"2026-12-22T10:00:00", 1797933600 * kSecond, 0, "2026-12-22T10:00:00.0000000+00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<DateTime> t = DateTime::ParseRoundTrip(c.text);
        // The lines below read through the optional, so an empty one has to end the test here.
        ASSERT_TRUE(t);
        EXPECT_EQ(t->unixMicros, c.unixMicros);
        EXPECT_EQ(t->offsetMinutes, c.offsetMinutes);
        EXPECT_EQ(t->ToRoundTrip(), c.printed);
        EXPECT_EQ(DateTime::ParseRoundTrip(t->ToRoundTrip()), t);
    }
    // The date alone is a moment only for the general form.
    EXPECT_FALSE(DateTime::ParseRoundTrip("2026-12-22"));
    // Midnight UTC is assumed: the value is 36000 seconds, ten hours, below the 10:00:00Z cases.
    EXPECT_EQ(DateTime::ParseIso8601("2026-12-22")->unixMicros, 1797897600 * kSecond);
    EXPECT_EQ(DateTime::ParseIso8601("2026-12-22T11:00:00+01:00")->unixMicros, 1797933600 * kSecond);
}

TEST(DateTimeTest, RejectsMalformedText) {
    // Each text must fail in both parsers, which is why the bare date is absent: the general form
    // accepts it. Day limits depend on the month and the year, so 29 February passes in 2024 above
    // and fails in 2026 here.
    const char* bad[] = {
        "",
        "yesterday",
        "2026-12-22T10:00",
        "2026-12-22T10:00:00.Z",
        "2026-12-22T10:00:00Zjunk",
        "2026-12-22T10:00:00+0100",
        "2026-12-22T10:00:00+01",
        "2026-13-01T00:00:00Z",
        "2026-00-10T00:00:00Z",
        "2026-02-29T00:00:00Z",
        "2026-04-31T00:00:00Z",
        "2026-12-32T00:00:00Z",
        "2026-12-22T24:00:00Z",
        "2026-12-22T10:60:00Z",
        "2026-12-22T10:00:00+15:00",
        "2026-12-22T10:00:00+01:60",
        "26-12-22T10:00:00Z",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(DateTime::ParseRoundTrip(text)) << text;
        EXPECT_FALSE(DateTime::ParseIso8601(text)) << text;
    }
}

TEST(DateTimeTest, LocalDateFollowsTheOffsetAcrossMidnight) {
    DateTime t = *DateTime::ParseRoundTrip("2026-12-31T23:30:00Z");
    // Changing the offset leaves the moment alone; 23:30 UTC is merely shown an hour later, which
    // moves day, month and year.
    t.offsetMinutes = 60;
    EXPECT_EQ(t.ToRoundTrip(), "2027-01-01T00:30:00.0000000+01:00");
    DateTime later = t.Plus(90.25);
    EXPECT_EQ(later.ToRoundTrip(), "2027-01-01T00:31:30.2500000+01:00");
    EXPECT_DOUBLE_EQ(later.SecondsSince(t), 90.25);
    EXPECT_DOUBLE_EQ(t.SecondsSince(later), -90.25);
}

TEST(ClockTest, ReplaceableClocks) {
    FakeClock fake(*DateTime::ParseRoundTrip("2026-12-22T10:00:00+01:00"));
    fake.Advance(61.5);
    EXPECT_EQ(fake.Now().ToRoundTrip(), "2026-12-22T10:01:01.5000000+01:00");

    Engine eng(nullptr, std::make_unique<FakeClock>());
    const DateTime start = *DateTime::ParseRoundTrip("2026-12-22T10:00:00Z");
    auto sim = std::make_unique<GameTimeClock>(start, [&eng] { return eng.time.time; });
    // The reference is taken before the move, because the unique_ptr is empty afterwards while the
    // clock itself stays at the same address.
    GameTimeClock& simClock = *sim;
    eng.SetClock(std::move(sim));
    // 60 frames of 0.5 s make 30 s, and 0.5 is exact in binary, so the comparison below can ask
    // for equality.
    for (int i = 0; i < 60; ++i) eng.Frame(0.5f);
    EXPECT_EQ(eng.clock().Now().SecondsSince(start), 30.0);
    // The skip is added on top of engine time: 30 s played plus 3600 s gives 11:00:30.
    simClock.Skip(3600);
    EXPECT_EQ(eng.clock().Now().ToRoundTrip(), "2026-12-22T11:00:30.0000000+00:00");

    // The machine's clock: now, with a real zone offset, and it survives its own text.
    DateTime now = SystemClock().Now();
    int64_t machine = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    // The two clocks are read one after the other, so a few seconds of slack are allowed.
    EXPECT_LT(std::llabs(machine - now.unixMicros), 5 * kSecond);
    EXPECT_LE(std::abs(now.offsetMinutes), 14 * 60);
    EXPECT_EQ(DateTime::ParseRoundTrip(now.ToRoundTrip()), now);
}

}  // namespace
}  // namespace engine

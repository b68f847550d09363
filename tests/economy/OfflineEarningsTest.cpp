// What time away earns: the pay per block for every block the minutes away are worth, up to the cap.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "boosters/OfflineEarnings.h"
#include "engine/Engine.h"
#include "services/Preferences.h"

namespace {

// Checks the steps from an absence to its pay: the seconds between the save moment and now, the
// settings read from the preferences, and the offer worked out from both with the pay per block.
// The steps are tested apart, so the first test hands seconds and settings straight to Compute
// without an engine. The last test goes through the shared Preferences, so it sets up an engine on
// an in-memory store before it touches them.
constexpr double kHour = 3600.0;

// Blocks are the capped minutes times the factor, rounded down: 90.5 s at 15 a minute is 22.625,
// so 22 are paid. Rounding does not explain the first row, where 59.9 s would give 14 blocks: less
// than one full minute earns nothing.
TEST(OfflineEarningsTest, MinutesAwayTimesTheFactorInWholeBlocksUpToTheCap) {
    const OfflineEarnings::Settings standard;  // 10 hours, 15 blocks a minute
    OfflineEarnings::Settings off = standard;
    off.active = false;
    OfflineEarnings::Settings slow = standard;
    slow.perMinuteFactor = 0.5f;
    OfflineEarnings::Settings noCap = standard;
    noCap.maxLimitHours = 0.0f;
    struct Case {
        const char* what;
        double away;
        OfflineEarnings::Settings settings;
        Money pay;
        bool capped;
        double amount;
    };
    // Reaching the cap already counts as capped, so 10 hours and 12 hours both give 600 minutes,
    // 9000 blocks. A cap of zero pays nothing yet still reports capped, whereas switched-off
    // earning pays nothing and does not.
    const Case cases[] = {
        {"just under a minute", 59.9, standard, Money(500.0), false, 0},
        {"one minute", 60, standard, Money(500.0), false, 15 * 500.0},
        {"two hours", 2 * kHour, standard, Money(500.0), false, 1800 * 500.0},
        {"90.5 s: 22 whole blocks", 90.5, standard, Money(500.0), false, 22 * 500.0},
        {"exactly the cap", 10 * kHour, standard, Money(500.0), true, 9000 * 500.0},
        {"twelve hours, capped at ten", 12 * kHour, standard, Money(500.0), true, 9000 * 500.0},
        {"a pay per block in millions", 2 * kHour, standard, Money(1.5, MoneyPrefix::M), false, 1800 * 1.5e6},
        {"offline earning off", 2 * kHour, off, Money(500.0), false, 0},
        {"half a block a minute, 61 s", 61, slow, Money(500.0), false, 0},
        {"half a block a minute, two hours", 2 * kHour, slow, Money(500.0), false, 60 * 500.0},
        {"a cap of zero", 2 * kHour, noCap, Money(500.0), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OfflineEarnings::Offer offer = OfflineEarnings::Compute(c.away, c.pay, c.settings);
        // The offer keeps the real time away: 12 hours stays 43200 s although 10 are paid.
        EXPECT_DOUBLE_EQ(offer.awaySeconds, c.away);
        EXPECT_EQ(offer.capped, c.capped);
        EXPECT_DOUBLE_EQ(offer.offeredValue.ToDouble(), c.amount);
    }
    // The amount is a normal-form Money, whatever its size.
    EXPECT_EQ(OfflineEarnings::Compute(12 * kHour, Money(500.0), standard).offeredValue.ToString(), "4.5M");
    // 9000 blocks at the largest pay must still give a finite amount instead of overflowing to
    // infinity.
    EXPECT_TRUE(std::isfinite(
        OfflineEarnings::Compute(12 * kHour, Money::Largest(), standard).offeredValue.ToDouble()));
}

TEST(OfflineEarningsTest, AClockSetBackOrNoSaveMomentCountsAsNoTimeAway) {
    const engine::DateTime save = engine::FakeClock().Now();
    EXPECT_DOUBLE_EQ(OfflineEarnings::AwaySeconds(save, save.Plus(7200)), 7200);
    EXPECT_DOUBLE_EQ(OfflineEarnings::AwaySeconds(save, save.Plus(-3600)), 0) << "the clock was set back";
    EXPECT_DOUBLE_EQ(OfflineEarnings::AwaySeconds(std::nullopt, save), 0);
    // The same moment read in another time zone is no time away.
    engine::DateTime elsewhere = save;
    elsewhere.offsetMinutes = 540;
    EXPECT_DOUBLE_EQ(OfflineEarnings::AwaySeconds(save, elsewhere), 0);
}

TEST(OfflineEarningsTest, TunableValuesOutsideTheirRangeKeepTheDefaultsWithOneLineEach) {
    engine::Engine eng(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>());
    engine::GetLog().Clear();
    Preferences& prefs = Preferences::Instance();
    EXPECT_TRUE(OfflineEarnings::Settings::FromPreferences().active);

    struct Case {
        int32_t active;
        float hours, factor;
        bool activeRead;
        float hoursRead, factorRead;
        // Expected log lines, one per rejected value: 1e9 hours with a factor of -15 gives 2,
        // while an active of 2 reads as off without a line.
        size_t lines;
    };
    // NaN compares false with everything, so a check for values too low or too high would let it
    // through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1, 24.0f, 30.0f, true, 24.0f, 30.0f, 0},  {0, 10.0f, 15.0f, false, 10.0f, 15.0f, 0},
        {2, 10.0f, 15.0f, false, 10.0f, 15.0f, 0},  // only exactly 1 is on
        {1, -1.0f, 15.0f, true, 10.0f, 15.0f, 1},  {1, 1e9f, -15.0f, true, 10.0f, 15.0f, 2},
        {1, nan, 1e7f, true, 10.0f, 15.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hours) + " h, " + std::to_string(c.factor) + " a minute");
        engine::GetLog().Clear();
        prefs.is_offline_earning_active = c.active;
        prefs.offline_max_limit_hours = c.hours;
        prefs.offline_per_min_factor = c.factor;
        // A value that was rejected before is told again only after it was written again.
        prefs.Save();
        const OfflineEarnings::Settings s = OfflineEarnings::Settings::FromPreferences();
        EXPECT_EQ(s.active, c.activeRead);
        EXPECT_EQ(s.maxLimitHours, c.hoursRead);
        EXPECT_EQ(s.perMinuteFactor, c.factorRead);
        EXPECT_EQ(engine::GetLog().Count("offline_"), c.lines);
    }
}

}  // namespace

// One booster's countdown: frame times rounded to the millisecond, its two texts, its stored start moment
// across focus changes and restarts, and what a damaged or clock-shifted save gives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "BoosterFixture.h"
#include "boosters/CountdownTime.h"

namespace booster_test {
namespace {

using countdown::TimeSpan;

// The first group of tests calls the time arithmetic and the text functions directly, with no
// engine. The second buys an x2 booster or seeds the store, moves the fake clock by frames or by
// hand, and then compares the countdown, the manager and the stored keys. A countdown is stored
// under two keys, its start moment and its whole duration, both ending in the countdown's name,
// such as "BoosterTimer-2". A game must be booted before the manager is used, and cases that share
// a test wipe the store between them.
constexpr int64_t kMs = TimeSpan::kTicksPerMillisecond;

TEST(CountdownTimeTest, SecondsRoundToTheNearestMillisecond) {
    const struct {
        double seconds;
        int64_t ms;
    } cases[] = {
        {1.0 / 60.0, 17},  // 16.667 ms
        {1.0 / 30.0, 33},  // 33.333 ms
        {0.0165, 17},     {0.0004999, 0},  {-0.0165, -17},
        {-0.0004, 0},     {600.0, 600000}, {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    // Halves go away from zero: 16.5 ms gives 17 and -16.5 ms gives -17, where rounding to even
    // would give 16 and -16. NaN counts as no time. Ticks are compared as integers, so no
    // tolerance hides an error.
    for (const auto& c : cases) EXPECT_EQ(TimeSpan::FromSeconds(c.seconds).ticks, c.ms * kMs) << c.seconds;
    // The frame times as the engine hands them over, in single precision.
    EXPECT_EQ(TimeSpan::FromSeconds(0.016667f).ticks, 17 * kMs);
    EXPECT_EQ(TimeSpan::FromSeconds(0.033333f).ticks, 33 * kMs);
    // Converting a double this large straight to a 64-bit integer is undefined behaviour, so the
    // range has to be limited before the conversion.
    EXPECT_GT(TimeSpan::FromSeconds(1e300).ticks, 0) << "saturates instead of overflowing";
}

TEST(CountdownTimeTest, LongAndShortTexts) {
    const struct {
        int64_t seconds;
        const char* longText;
        const char* shortText;
    } cases[] = {
        {6000, "01h 40m 00s", "40m 00s"},  // whole hours, not rounded ones
        {25 * 3600, "25h 00m 00s", "00m 00s"}, {3909, "01h 05m 09s", "05m 09s"},
        {59, "00h 00m 59s", "00m 59s"},        {3600, "01h 00m 00s", "00m 00s"},
    };
    // The short text leaves the hours out and does not fold them into the minutes: 3909 s is 1 h,
    // 5 min and 9 s, so it reads "05m 09s". Both texts depend on `timer` alone, so a countdown
    // outside any scene will do.
    for (const auto& c : cases) {
        SpeedBoosterTimer t;
        t.timer = TimeSpan::FromSeconds(static_cast<double>(c.seconds));
        EXPECT_EQ(t.GetRemainingTime(), c.longText) << c.seconds;
        EXPECT_EQ(t.GetRemainingTimeInMint(), c.shortText) << c.seconds;
    }
}

TEST(CountdownTimeTest, StartMomentsReadAsInstantsAndNeverGiveMoreThanTheDuration) {
    const engine::DateTime now{1798761600LL * 1000000, 60};  // 2027-01-01T01:00:00+01:00
    const TimeSpan duration = TimeSpan::FromSeconds(900);
    const struct {
        const char* what;
        const char* text;
        double left;  // seconds
    } cases[] = {
        {"started five minutes ago", "2027-01-01T00:55:00.0000000+01:00", 600},
        {"the same instant in another offset", "2026-12-31T23:55:00.0000000Z", 600},
        {"no offset: local time, not UTC", "2027-01-01T00:55:00.0000000", 600},
        {"ran out while away", "2026-12-31T23:00:00.0000000+01:00", -6300},
        {"the clock was set back an hour", "2027-01-01T02:00:00.0000000+01:00", 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = countdown::ParseStartMoment(c.text, now);
        // ASSERT, since the next line dereferences the result, which is empty for text that is no
        // date.
        ASSERT_TRUE(start);
        // Time left is the duration less the time since the start, capped at the duration but not
        // at zero. A start two hours ago gives 900 - 7200 = -6300, while one an hour ahead would
        // give 900 + 3600 = 4500 and is cut to 900. Text without an offset takes that of `now`;
        // read as UTC, 00:55 would lie ahead and give 900 instead of 600.
        EXPECT_DOUBLE_EQ(countdown::TimeLeft(*start, now, duration).TotalSeconds(), c.left);
    }
    EXPECT_FALSE(countdown::ParseStartMoment("yesterday", now));
    // What is stored reads back to the same time left.
    const engine::DateTime stored = countdown::StartMoment(now, TimeSpan::FromSeconds(600), duration);
    // With 600 of 900 s left, the stored moment lies 300 s before `now`, at 00:55 local time.
    const auto again = countdown::ParseStartMoment(stored.ToRoundTrip(), now);
    ASSERT_TRUE(again);
    EXPECT_EQ(countdown::TimeLeft(*again, now, duration), TimeSpan::FromSeconds(600));
}

class CountdownTest : public BoosterFixture {
  protected:
    /// One x2 booster of `minutes` bought at once.
    SpeedBoosterTimer& BuyX2(int minutes) {
        // Goes straight to the manager, so no gems are needed.
        bm().ActivateNewBooster(2, minutes * 60);
        // The countdown belongs to the running scene, so the reference must not be used after
        // Restart or Wipe.
        return Timer(2);
    }
};

TEST_F(CountdownTest, EveryFrameTakesItsTimeRoundedToTheMillisecond) {
    for (const float dt : {0.016667f, 0.033333f}) {
        SCOPED_TRACE(dt);
        StartWithGems(0);
        SpeedBoosterTimer& t = BuyX2(10);
        for (int i = 0; i < 300; ++i) Frame(dt);
        const int64_t perFrame = dt < 0.02f ? 17 : 33;
        // Rounding happens in every frame, not once over the sum: 300 frames of 16.667 ms last
        // about 5.0 s but take 300 * 17 = 5100 ms, leaving 594,900 ms. The whole seconds are cut,
        // not rounded, to 594. At 33 ms a frame 590,100 ms are left, which gives 590.
        EXPECT_EQ(t.timer.ticks, (600'000 - 300 * perFrame) * kMs);
        EXPECT_EQ(t.remainingTime, (600'000 - 300 * perFrame) / 1000);
    }
}

TEST_F(CountdownTest, FocusLostForAMinuteTakesTheMinute) {
    StartWithGems(0);
    SpeedBoosterTimer& t = BuyX2(10);
    Run(100);
    const int64_t before = t.timer.ticks;
    eng->SendFocus(false);
    // Only the clock moves and no frame runs, so the minute can reach the countdown only through
    // the stored start moment.
    clock->Advance(60);
    eng->SendFocus(true);
    // The match is exact although 3000 frames at 33 ms took 99 s while the clock moved 100 s. The
    // stored moment therefore has to follow from the time left; the moment of purchase would take
    // that extra second as well.
    EXPECT_EQ(t.timer.ticks, before - 60'000 * kMs);
    // A pause alone is no focus change: the countdown neither saves nor re-reads on it.
    prefs().DeleteKey("TimedRewardsTimeBoosterTimer-2");
    // With the key deleted first, a save on pause would show up as the key coming back.
    eng->SendPause(true);
    EXPECT_FALSE(prefs().HasKey("TimedRewardsTimeBoosterTimer-2"));
    eng->SendPause(false);
    EXPECT_EQ(t.timer.ticks, before - 60'000 * kMs);
}

TEST_F(CountdownTest, ASavedCountdownResumesWithTheTimeAwayUsedUp) {
    const struct {
        double away;
        bool running;
    } cases[] = {{200, true}, {700, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.away);
        StartWithGems(0);
        gm().UpdateEmployeeSpeed();  // a bought speed of 2.1, which the boost multiplies
        BuyX2(15);
        Run(300);  // 600 s left
        // Copied now, because the restart destroys the countdown. 9000 frames at 33 ms take 297 s
        // of the 900, so 603 s are left, within the tolerance of 4.
        const int left = Timer(2).remainingTime;
        ASSERT_NEAR(left, 600, 4);

        Restart(c.away);
        // Applied only after the restored countdowns have run their first frames.
        EXPECT_FLOAT_EQ(gm().boostFactor, 1.0f);
        // Gives the manager time to apply the restored multiplier, or to drop a countdown that ran
        // out while the game was closed.
        Run(0.2);
        if (c.running) {
            ASSERT_EQ(Speeds(), std::vector<int>{2});
            // The tolerance covers the frames run since the start: 403 s less about 0.2 s is cut
            // to 402.
            EXPECT_NEAR(Entry(2).remainingTime, left - 200, 1);
            EXPECT_FLOAT_EQ(gm().boostFactor, 2.0f);
            EXPECT_FLOAT_EQ(gm().currentSpeed, 2.1f * 2.0f);
            EXPECT_TRUE(bm().isBoostEnable);
            EXPECT_EQ(MultiplierLabel(), "x2");
            Run(0.3);
            EXPECT_FLOAT_EQ(StripY(), BoosterManager::kTimerPanelShownY);
            EXPECT_EQ(TimerLabel().substr(0, 3), "06m");
        } else {
            EXPECT_TRUE(Speeds().empty());
            EXPECT_EQ(bm().currentBoosterSpeed, 1);
            EXPECT_FLOAT_EQ(gm().currentSpeed, 2.1f);
            EXPECT_FALSE(gm().isBoostEnable);
            EXPECT_FALSE(prefs().HasKey("TimedRewardsTimeBoosterTimer-2"));
            Run(0.3);
            EXPECT_FLOAT_EQ(StripY(), BoosterManager::kTimerPanelHiddenY);
        }
        // Otherwise the next case would start with the booster list and keys this one saved.
        Wipe();
    }
}

TEST_F(CountdownTest, AClockSetBackGivesNoMoreThanTheWholeDuration) {
    StartWithGems(0);
    BuyX2(10);
    Run(60);
    // About 540 s are left at the quit. With the clock an hour back the plain sum would be some
    // 4140 s; the cap makes it 600, and the first frames bring the whole seconds down to 599.
    Restart(-3600);
    Run(0.2);
    ASSERT_EQ(Speeds(), std::vector<int>{2});
    EXPECT_LE(Entry(2).remainingTime, 600);
    EXPECT_GE(Entry(2).remainingTime, 599);
}

TEST_F(CountdownTest, ExpiryRemovesBothKeysForGood) {
    StartWithGems(0);
    BuyX2(1);
    eng->SendFocus(false);  // both keys written
    eng->SendFocus(true);
    // Without these two checks the test would also pass if the keys had never been written.
    ASSERT_TRUE(prefs().HasKey("TimedRewardsTimeBoosterTimer-2"));
    ASSERT_TRUE(prefs().HasKey("MaxBoosterTimePrefBoosterTimer-2"));
    // The extra second is needed: at 33 ms a frame, 60 s of frames take only 59.4 s off, while 61
    // s take 60.39 s.
    Run(61);
    EXPECT_TRUE(Speeds().empty());
    EXPECT_FALSE(prefs().HasKey("TimedRewardsTimeBoosterTimer-2"));
    EXPECT_FALSE(prefs().HasKey("MaxBoosterTimePrefBoosterTimer-2"));
    // Quitting saves the game, and the expired countdown must not write its keys again.
    eng->SendQuit();
    EXPECT_FALSE(prefs().HasKey("TimedRewardsTimeBoosterTimer-2"));
    EXPECT_FALSE(prefs().HasKey("MaxBoosterTimePrefBoosterTimer-2"));
}

// A saved list whose countdown keys are missing or damaged: the countdown starts from the template's
// duration of zero, or keeps the time it has, and so ends at once instead of running for free.
TEST_F(CountdownTest, ARestoredCountdownWithoutSoundKeysEndsAtOnce) {
    const struct {
        const char* what;
        std::function<void(engine::PlayerPrefs&)> keys;
        size_t errorLines;
    } cases[] = {
        {"no keys", [](engine::PlayerPrefs&) {}, 0},
        {"a start moment that is not one",
         [](engine::PlayerPrefs& p) {
             p.SetString("TimedRewardsTimeBoosterTimer-3", "soon");
             p.SetFloat("MaxBoosterTimePrefBoosterTimer-3", 600.0f);
         },
         1},
        {"a start moment that is a number",
         [](engine::PlayerPrefs& p) {
             // The key exists but holds an integer where a string is expected, which has to be
             // logged and survived like unreadable text.
             p.SetInt("TimedRewardsTimeBoosterTimer-3", 5);
             p.SetFloat("MaxBoosterTimePrefBoosterTimer-3", 600.0f);
         },
         1},
        {"a duration past the longest",
         [](engine::PlayerPrefs& p) {
             // This is the very moment the game starts at, so the start is sound and the duration
             // alone is at fault.
             p.SetString("TimedRewardsTimeBoosterTimer-3", "2027-01-01T01:00:00.0000000+01:00");
             p.SetFloat("MaxBoosterTimePrefBoosterTimer-3", 1e30f);
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // ErrorLines counts the whole log, so lines from the case before must go first.
        engine::GetLog().Clear();
        Boot([&c](engine::PlayerPrefs& p) {
            // The list itself is sound, one x3 bought once, so an error line can come only from
            // the countdown's keys. Absent keys log none.
            p.SetInt("TotalActivatedBooster", 1);
            p.SetString("ActivatedBoosterSpeed", "3");
            p.SetString("ActivatedBoosterCount", "1");
            c.keys(p);
        });
        Run(0.2);
        EXPECT_TRUE(Speeds().empty());
        EXPECT_EQ(bm().currentBoosterSpeed, 1);
        EXPECT_FLOAT_EQ(gm().boostFactor, 1.0f);
        EXPECT_FALSE(gm().isBoostEnable);
        EXPECT_EQ(ErrorLines(), c.errorLines);
        Wipe();
    }
}

}  // namespace
}  // namespace booster_test

// The booster manager: how purchases pool, add or stack into one multiplier, which countdown the HUD shows,
// expiry, the saved lists across restarts (damaged ones too), and the time warps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoosterFixture.h"

namespace booster_test {
namespace {

using Ints = std::vector<int>;

// Frames of exactly 50 ms, so that a run takes whole seconds off every countdown.
constexpr float kExactFrame = 0.05f;

class BoosterManagerTest : public BoosterFixture {
  protected:
    void Buy(int speed, int seconds) { bm().ActivateNewBooster(speed, seconds); }
    Ints Counts() {
        Ints out;
        for (const auto& s : bm().activeBoosterStates()) out.push_back(s.count);
        return out;
    }
    Ints Remaining() {
        Ints out;
        for (const auto& s : bm().activeBoosterStates()) out.push_back(s.remainingTime);
        return out;
    }
};

TEST_F(BoosterManagerTest, PurchasesPoolAddOrStackIntoOneMultiplier) {
    // A step buys `speed` for `seconds`, or with speed 0 lets `seconds` pass.
    struct Step {
        int speed, seconds;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
        Ints speeds, counts, remaining;
        int combined;
    } cases[] = {
        {"a first booster replaces the 1 of no booster", {{2, 600}}, {2}, {1}, {600}, 2},
        {"two multipliers add up", {{2, 600}, {3, 300}}, {2, 3}, {1, 1}, {600, 300}, 5},
        {"the combined multiplier bought again only extends the time",
         {{2, 600}, {0, 300}, {2, 600}},
         {2},
         {1},
         {900},
         2},
        {"an active multiplier beside another stacks and extends its own countdown",
         {{2, 600}, {3, 600}, {0, 100}, {3, 600}},
         {2, 3},
         {1, 2},
         {500, 1100},
         8},
        {"buying the combined x5 over x2 and x3 pools every countdown into one",
         {{2, 600}, {3, 600}, {0, 100}, {5, 900}},
         {5},
         {1},
         {1900},
         5},
        {"a stacked purchase keeps its multiplier's place",
         {{2, 600}, {3, 600}, {2, 60}},
         {2, 3},
         {2, 1},
         {660, 600},
         7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartWithGems(0);
        for (const Step& step : c.steps) {
            if (step.speed == 0)
                Run(step.seconds, kExactFrame);
            else
                Buy(step.speed, step.seconds);
        }
        EXPECT_EQ(Speeds(), c.speeds);
        EXPECT_EQ(Counts(), c.counts);
        EXPECT_EQ(Remaining(), c.remaining);
        EXPECT_EQ(bm().currentBoosterSpeed, c.combined);
        EXPECT_FLOAT_EQ(gm().boostFactor, static_cast<float>(c.combined));
        EXPECT_FLOAT_EQ(gm().currentSpeed, 2.0f * static_cast<float>(c.combined));
        EXPECT_TRUE(gm().isBoostEnable);
        // The replaced countdowns are gone; one countdown per multiplier is left.
        Frame();
        EXPECT_EQ(eng->FindObjectsOfType<SpeedBoosterTimer>().size(), c.speeds.size());
        Wipe();
    }
}

TEST_F(BoosterManagerTest, TheHudShowsTheLongestCountdownAndATieGoesToTheLaterOne) {
    StartWithGems(0);
    Buy(2, 600);
    Buy(3, 600);
    EXPECT_EQ(bm().highestValueKey, 3);
    Buy(4, 700);  // a third multiplier beside them
    EXPECT_EQ(bm().highestValueKey, 4);
    Wipe();

    // Exactly an hour shows in minutes; a second more in hours, and it stays so after dropping below the
    // hour until the next choice.
    StartWithGems(0);
    Buy(2, 3600);
    EXPECT_FALSE(bm().showTimeInHours);
    bm().isBoostEnable = true;
    Frame(kExactFrame);
    Frame(kExactFrame);
    EXPECT_EQ(TimerLabel(), "59m 59s");
    Buy(3, 3601);
    EXPECT_EQ(bm().highestValueKey, 3);
    EXPECT_TRUE(bm().showTimeInHours);
    Run(10, kExactFrame);
    EXPECT_EQ(TimerLabel(), "00h 59m 51s");
    Buy(2, 1);  // the next choice: x2 stacks, x3 is still the longest, now below the hour
    EXPECT_FALSE(bm().showTimeInHours);
}

TEST_F(BoosterManagerTest, OneExpiryLeavesTheOthersTheLastEndsTheBoostAndHidesTheStrip) {
    StartWithGems(0);
    gm().UpdateEmployeeSpeed();
    Buy(2, 60);
    Buy(3, 120);
    bm().isBoostEnable = true;
    Run(61);
    EXPECT_EQ(Speeds(), Ints{3});
    EXPECT_EQ(bm().currentBoosterSpeed, 3);
    EXPECT_FLOAT_EQ(gm().boostFactor, 3.0f);
    EXPECT_EQ(MultiplierLabel(), "x3");
    EXPECT_NE(TimerLabel(), "");

    Run(62);
    EXPECT_TRUE(Speeds().empty());
    EXPECT_EQ(bm().currentBoosterSpeed, 1);
    EXPECT_FLOAT_EQ(gm().boostFactor, 1.0f);
    EXPECT_FLOAT_EQ(gm().currentSpeed, 2.1f);
    EXPECT_FALSE(gm().isBoostEnable);
    EXPECT_FALSE(bm().isBoostEnable);
    EXPECT_EQ(TimerLabel(), "");
    EXPECT_EQ(MultiplierLabel(), "");
    Run(0.3);
    EXPECT_FLOAT_EQ(StripY(), BoosterManager::kTimerPanelHiddenY);
}

TEST_F(BoosterManagerTest, ABoosterCostsItsGemsAndExactlyThePriceIsEnough) {
    StartWithGems(kPrices[0]);
    Run(0.3);  // nothing saved: the strip has slid out
    EXPECT_FLOAT_EQ(StripY(), BoosterManager::kTimerPanelHiddenY);
    EXPECT_TRUE(engine::GetLog().Contains("return only"));

    bm().OnBoosterButtonClick(0);
    EXPECT_EQ(gm().totalDiamonds, 0);
    EXPECT_EQ(Speeds(), Ints{2});
    EXPECT_EQ(Entry(2).remainingTime, kMinutes[0] * 60);
    EXPECT_EQ(MultiplierLabel(), "x2");
    EXPECT_TRUE(bm().boosterPanel->activeSelf());
    EXPECT_EQ(bm().iconImage->sprite, "icon0");
    EXPECT_FLOAT_EQ(bm().iconImage->size.x, 200.0f);
    EXPECT_EQ(bm().headerIconImage->sprite, "header0");
    EXPECT_TRUE(engine::GetLog().Contains("Current Index 0"));
    EXPECT_TRUE(engine::GetLog().Contains("Current Booster Time 600"));
    Run(0.3);
    EXPECT_FLOAT_EQ(StripY(), BoosterManager::kTimerPanelShownY);
    EXPECT_EQ(TimerLabel().substr(0, 4), "09m ");
    bm().HideBoosterPanel();
    EXPECT_FALSE(bm().boosterPanel->activeSelf());

    // Too few gems, or no such option: nothing is bought and nothing is taken.
    bm().OnBoosterButtonClick(1);
    EXPECT_TRUE(engine::GetLog().Contains("Not Enough Diamonds. You Need 25 More Diamonds"));
    for (int index : {3, -1}) bm().OnBoosterButtonClick(index);
    EXPECT_EQ(Speeds(), Ints{2});
    EXPECT_EQ(gm().totalDiamonds, 0);
    EXPECT_EQ(bm().currentBoosterSpeed, 2);
}

TEST_F(BoosterManagerTest, TheSavedListsFollowTheMapAndRestoreTheCombinedMultiplier) {
    StartWithGems(0);
    Buy(2, 600);
    Buy(3, 600);
    Buy(3, 600);
    Restart(10);
    EXPECT_EQ(prefs().GetInt("TotalActivatedBooster"), 2);
    EXPECT_EQ(prefs().GetString("ActivatedBoosterSpeed"), "2,3");
    EXPECT_EQ(prefs().GetString("ActivatedBoosterCount"), "1,2");
    Run(0.2);
    EXPECT_EQ(Speeds(), (Ints{2, 3}));
    EXPECT_EQ(bm().currentBoosterSpeed, 8);
    EXPECT_FLOAT_EQ(gm().boostFactor, 8.0f);
    EXPECT_EQ(MultiplierLabel(), "x8");
    EXPECT_EQ(bm().highestValueKey, 3);

    // Once everything has run out, a save lists nothing and keeps the old lists; the next start slides the
    // strip out.
    Run(1250);
    ASSERT_TRUE(Speeds().empty());
    engine::GetLog().Clear();
    Restart(0);
    EXPECT_TRUE(engine::GetLog().Contains("save is running "));
    EXPECT_EQ(prefs().GetInt("TotalActivatedBooster"), 0);
    EXPECT_EQ(prefs().GetString("ActivatedBoosterSpeed"), "2,3");
    EXPECT_TRUE(engine::GetLog().Contains("return only"));
    Run(0.3);
    EXPECT_FLOAT_EQ(StripY(), BoosterManager::kTimerPanelHiddenY);
}

// The countdown a stacked or pooled purchase replaces is destroyed at the end of the frame, after a focus
// loss may already have saved the new one: its own save on the way out must not put its keys back.
TEST_F(BoosterManagerTest, AReplacedCountdownNeverSavesOverItsReplacement) {
    for (const int bought : {3, 5}) {
        SCOPED_TRACE(bought);
        StartWithGems(0);
        Buy(2, 600);
        Buy(3, 600);
        Run(100, kExactFrame);
        Buy(bought, 600);
        eng->SendFocus(false);
        Frame(kExactFrame);
        const float expected = bought == 3 ? 1100.0f : 1600.0f;
        const std::string name = "BoosterTimer-" + std::to_string(bought);
        EXPECT_FLOAT_EQ(prefs().GetFloat("MaxBoosterTimePref" + name), expected);
        if (bought == 5) {
            EXPECT_FALSE(prefs().HasKey("MaxBoosterTimePrefBoosterTimer-2"));
            EXPECT_FALSE(prefs().HasKey("MaxBoosterTimePrefBoosterTimer-3"));
        }
        eng->SendFocus(true);
        EXPECT_NEAR(Timer(bought).timer.TotalSeconds(), static_cast<double>(expected) - 0.05, 1e-6);
        Wipe();
    }
}

TEST_F(BoosterManagerTest, ADamagedListRestoresWhatIsSoundWithOneLogLine) {
    const struct {
        const char* what;
        int total;
        const char* speeds;
        const char* counts;
        Ints restored;
        int combined;
    } cases[] = {
        {"a multiplier of 0", 2, "0,3", "1,1", {3}, 3},
        {"a multiplier of 1", 2, "1,3", "1,1", {3}, 3},
        {"a negative multiplier", 2, "-2,3", "1,1", {3}, 3},
        {"a multiplier past the highest", 2, "1000,3", "1,1", {3}, 3},
        {"a count of 0", 2, "2,3", "0,1", {3}, 3},
        {"a count past the highest", 2, "2,3", "1,1001", {2}, 2},
        {"an entry that is not a number", 2, "2,x", "1,1", {2}, 2},
        {"a multiplier listed twice", 2, "2,2", "1,2", {2}, 2},
        {"more entries than the lists hold", 3, "2,3", "1,1", {2, 3}, 5},
        {"a total past any save", 500, "2,3", "1,1", {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::GetLog().Clear();
        Boot([&c, this](engine::PlayerPrefs& p) {
            p.SetInt("TotalActivatedBooster", c.total);
            p.SetString("ActivatedBoosterSpeed", c.speeds);
            p.SetString("ActivatedBoosterCount", c.counts);
            for (const char* name : {"BoosterTimer-2", "BoosterTimer-3"}) {
                p.SetString(std::string("TimedRewardsTime") + name, wallNow.ToRoundTrip());
                p.SetFloat(std::string("MaxBoosterTimePref") + name, 600.0f);
            }
        });
        Run(0.2);
        EXPECT_EQ(Speeds(), c.restored);
        EXPECT_EQ(bm().currentBoosterSpeed, c.combined);
        EXPECT_FLOAT_EQ(gm().boostFactor, static_cast<float>(c.combined));
        EXPECT_GT(gm().currentSpeed, 0.0f);
        EXPECT_EQ(ErrorLines(), 1u);
        // Every restored booster ends on its own without ending the others.
        Run(601, kExactFrame);
        EXPECT_TRUE(Speeds().empty());
        EXPECT_FLOAT_EQ(gm().boostFactor, 1.0f);
        Wipe();
    }
}

TEST_F(BoosterManagerTest, ATimeWarpPaysOneBlockForEveryDivisorsSecondsOfIt) {
    StartWithGems(0);
    // 500 per block; 1800 / 11.4 = 157 blocks, 3600 / 11.4 = 315, 7200 / 11.4 = 631.
    EXPECT_DOUBLE_EQ(bm().GetTimeJumpMoney(30).ToDouble(), 157 * 500.0);
    EXPECT_EQ(bm().timeWarp30->text, "$78.5K");
    EXPECT_EQ(bm().timeWarp60->text, "$157.5K");
    EXPECT_EQ(bm().timeWarp120->text, "$315.5K");
    // Workers, boosters and the earning doubler do not count.
    Buy(5, 600);
    gm().permanentEarningFactor = 2.0f;
    EXPECT_DOUBLE_EQ(bm().GetTimeJumpMoney(30).ToDouble(), 157 * 500.0);
    gm().updatedRewardAmount = Money(1000.0);
    gm().timeToUpdateEarningFactor = 2.0f;
    EXPECT_DOUBLE_EQ(bm().GetTimeJumpMoney(30).ToDouble(), 900 * 1000.0);
}

TEST_F(BoosterManagerTest, ATimeWarpBoughtWithExactlyItsPriceIsPaidOnCollectEvenAfterARestart) {
    StartWithGems(kWarpPrices[0]);
    bm().On_Time_Warp_ButtonClick(0);
    EXPECT_EQ(gm().totalDiamonds, 0);
    EXPECT_DOUBLE_EQ(gm().totalMoney.ToDouble(), 0.0);
    EXPECT_TRUE(bm().timeRewardPanel->activeSelf());
    EXPECT_EQ(bm().timeTextAmount->text, "78.5K");

    // Quit with the collect panel open: what was paid for waits at the next start.
    Restart(30);
    EXPECT_EQ(gm().totalDiamonds, 0);
    EXPECT_TRUE(bm().timeRewardPanel->activeSelf());
    EXPECT_EQ(bm().timeTextAmount->text, "78.5K");
    bm().OnTimeWarpCollectButtonClick();
    EXPECT_DOUBLE_EQ(gm().totalMoney.ToDouble(), 78500.0);
    EXPECT_FALSE(bm().timeRewardPanel->activeSelf());

    Restart(30);
    EXPECT_FALSE(bm().timeRewardPanel->activeSelf());
    EXPECT_DOUBLE_EQ(gm().totalMoney.ToDouble(), 78500.0);
    EXPECT_EQ(ErrorLines(), 0u);
}

TEST_F(BoosterManagerTest, ASecondTimeWarpBeforeCollectingAddsToTheFirst) {
    StartWithGems(kWarpPrices[0] + kWarpPrices[1] + 1);
    bm().On_Time_Warp_ButtonClick(0);
    bm().On_Time_Warp_ButtonClick(1);
    EXPECT_EQ(gm().totalDiamonds, 1);
    EXPECT_EQ(bm().timeTextAmount->text, "236.0K");
    // Too few gems or no such option: nothing is taken and nothing is added.
    bm().On_Time_Warp_ButtonClick(2);
    bm().On_Time_Warp_ButtonClick(3);
    EXPECT_TRUE(engine::GetLog().Contains("Index Out Of Range. Time warp current Index 3 Max Index: 3"));
    EXPECT_EQ(gm().totalDiamonds, 1);
    bm().OnTimeWarpCollectButtonClick();
    EXPECT_DOUBLE_EQ(gm().totalMoney.ToDouble(), 236000.0);
}

}  // namespace
}  // namespace booster_test

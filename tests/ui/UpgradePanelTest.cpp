// The upgrade buttons, their labels and the money display, pressed the way a player does.
#include <gtest/gtest.h>

#include <string>

#include "UiFixture.h"

namespace uitest {
namespace {

using UpgradePanelTest = GamePlayFixture;

// Object names of the three buttons, for the checks that must hold for all of them alike.
constexpr const char* kUpgradeButtons[] = {"EmployeeEarningButton", "EmployeeSpeedButton",
                                           "EmployeeCountButton"};

TEST_F(UpgradePanelTest, FreshStartShowsPricesLevelsAndPacesTo30Fps) {
    Start();
    EXPECT_EQ(eng->time.targetFrameRate, 30);
    EXPECT_EQ(Label("TotalMoneyText"), "0");
    for (const char* price : {"EmployeeEarningPriceText", "EmployeeSpeedPriceText", "EmployeeCountPriceText"})
        EXPECT_EQ(Label(price), "500") << price;
    for (const char* level : {"EmployeeEarningLevelText", "EmployeeSpeedLevelText", "EmployeeCountLevelText"})
        EXPECT_EQ(Label(level), "lvl. 1") << level;
    // A total of 0 covers none of the prices of 500.
    for (const char* b : kUpgradeButtons) EXPECT_FALSE(Interactable(b)) << b;
}

// A resumed save far from a fresh start, whose labels the layout's placeholder texts cannot pass for: one
// with every worker unlocked, one with the speed at its top.
TEST_F(UpgradePanelTest, ResumedSaveShowsItsOwnTotalPricesLevelsAndMax) {
    // Each row puts one upgrade at its limit and leaves the other below it. In the first, count
    // level 8 shows MAX although 3.5K is stored, while speed 2.5 still shows its 4.5K. In the
    // second, speed 6.1 hides the stored 4.5K and count level 3 shows 3.5K.
    const struct {
        const char* name;
        int countLevel;
        float speed;
        const char* countPrice;
        const char* speedPrice;
        bool countOn;
        bool speedOn;
    } cases[] = {
        {"every worker unlocked", 8, 2.5f, "MAX", "4.5K", false, true},
        {"speed at its top", 3, 6.1f, "3.5K", "MAX", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto prefs = engine::PlayerPrefs::InMemory();
        prefs->SetInt("IsFirstTimeStart", 1);
        // Amounts are stored as the JSON text of a Money. The total and the three prices all
        // differ, so a label that reads the wrong entry is caught.
        prefs->SetString("TotalMoney", Money(12.5, MoneyPrefix::K).ToJson());
        prefs->SetString("EmployeeCurrentEarningAmount", Money(560.0).ToJson());
        prefs->SetString("EmployeeEarningUpgradeAmount", Money(2.5, MoneyPrefix::K).ToJson());
        prefs->SetString("EmployeeCountUpgradeAmount", Money(3.5, MoneyPrefix::K).ToJson());
        prefs->SetString("EmployeeSpeedUpgradeAmount", Money(4.5, MoneyPrefix::K).ToJson());
        prefs->SetFloat("EmployeeCurrentSpeed", c.speed);
        prefs->SetInt("MultiplyFactorEarningIndex", 4);
        prefs->SetInt("MultiplyFactorSpeedIndex", 6);
        prefs->SetInt("MultiplyFactorCountIndex", c.countLevel);

        Load(std::move(prefs));  // created, not started
        EXPECT_EQ(Label("TotalMoneyText"), "12.5K");
        EXPECT_EQ(Label("EmployeeEarningPriceText"), "2.5K");
        EXPECT_EQ(Label("EmployeeCountPriceText"), c.countPrice);
        EXPECT_EQ(Label("EmployeeSpeedPriceText"), c.speedPrice);

        // Whatever changes the earning price before the first frame shows at the first frame.
        gm().currentEarningUpgradePrice = Money(7.5, MoneyPrefix::K);
        // The first frame has to write the earning price again: the label held 2.5K from loading
        // and must now follow the manager's value.
        eng->Frame(kFrame);
        EXPECT_EQ(Label("EmployeeEarningPriceText"), "7.5K");
        EXPECT_EQ(Label("EmployeeEarningLevelText"), "lvl. 4");
        EXPECT_EQ(Label("EmployeeSpeedLevelText"), "lvl. 6");
        EXPECT_EQ(Label("EmployeeCountLevelText"), "lvl. " + std::to_string(c.countLevel));
        // The total of 12.5K covers 7.5K, 3.5K and 4.5K alike, so a button that is off here is off
        // because of its limit and not for lack of money.
        EXPECT_TRUE(Interactable("EmployeeEarningButton"));
        EXPECT_EQ(Interactable("EmployeeCountButton"), c.countOn);
        EXPECT_EQ(Interactable("EmployeeSpeedButton"), c.speedOn);
    }
}

TEST_F(UpgradePanelTest, ButtonsTurnOnAtTheRefreshThatMakesTheTotalCoverThePrice) {
    Start();
    // One short of the price of 500. SetMoney also raises the money event, so the buttons have
    // been refreshed and are still off.
    SetMoney(Money(499.0));
    for (const char* b : kUpgradeButtons) {
        EXPECT_FALSE(Interactable(b)) << b;
        EXPECT_FALSE(Press(b)) << b;
    }
    // 499 + 500 = 999, which covers each price of 500 taken singly; the same call refreshes the
    // label and the buttons.
    gm().UpdateMoney();  // one finished block pays 500
    EXPECT_EQ(Label("TotalMoneyText"), "999");
    for (const char* b : kUpgradeButtons) EXPECT_TRUE(Interactable(b)) << b;
}

TEST_F(UpgradePanelTest, NegativeTotalIsShownAndResetAsZero) {
    Start();
    // This is -300. The refresh that the event sets off must correct the manager's total and the
    // panel's own copy, not just the label.
    SetMoney(Money(-0.3, MoneyPrefix::K));
    EXPECT_EQ(Label("TotalMoneyText"), "0");
    EXPECT_EQ(gm().totalMoney.value, 0.0);
    EXPECT_EQ(gui().tempMoney.value, 0.0);
}

TEST_F(UpgradePanelTest, EarningPressesBuyLevelsAndFollowThePrice) {
    Start();
    SetMoney(Money(1e9));
    // Levels count from 1, so three purchases lead to level 4. ASSERT_TRUE stops at the first
    // refused press, as the labels below would then mean nothing.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Press("EmployeeEarningButton"));
    EXPECT_EQ(Label("EmployeeEarningLevelText"), "lvl. 4");
    // The expected texts come from the manager, so this checks that labels and state agree without
    // fixing how fast the price grows.
    EXPECT_EQ(Label("EmployeeEarningPriceText"), gm().currentEarningUpgradePrice.ToString());
    EXPECT_EQ(Label("TotalMoneyText"), gm().totalMoney.ToString());
}

TEST_F(UpgradePanelTest, PressAnimationSwellsAndSettlesEvenWhenNothingIsBought) {
    Start();
    engine::SceneObject& button = Obj("EmployeeEarningButton");
    // Called directly because Press returns false on a button that is off, and the animation would
    // never start.
    gui().UpdateEmployeeEarning();  // not affordable: only the animation
    EXPECT_EQ(gm().earningIndex, 1);
    // Six frames, at the end of which the button stands at its largest, 1.1 times its size.
    Run(0.2);
    EXPECT_NEAR(button.localScale().x, 1.1f, 1e-4f);
    // A second press mid-way restarts from 1 instead of stacking on the swell.
    gui().UpdateEmployeeEarning();
    // Compared exactly and before another frame runs, so the call itself must put the scale back
    // to 1.
    EXPECT_EQ(button.localScale().x, 1.0f);
    // 0.2 seconds to swell, 0.15 to settle and 0.05 to spare: 12 frames in all. After them no
    // tween may be left on the button.
    Run(0.2 + 0.15 + 0.05);
    EXPECT_FLOAT_EQ(button.localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(button.localScale().y, 1.0f);
    EXPECT_FALSE(eng->tweens.IsTweening(button));
}

TEST_F(UpgradePanelTest, EighthWorkerShowsMaxAndTheButtonStaysOff) {
    Start();
    SetMoney(Money(1e12));
    // The game starts with one worker, so six purchases make seven and the price must still be a
    // number.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(Press("EmployeeCountButton")) << i;
    EXPECT_NE(Label("EmployeeCountPriceText"), "MAX");
    ASSERT_TRUE(Press("EmployeeCountButton"));  // the seventh purchase unlocks the eighth worker
    EXPECT_EQ(gm().TotalEmployeesUnlocked(), 8);
    EXPECT_EQ(Label("EmployeeCountPriceText"), "MAX");
    EXPECT_EQ(Label("EmployeeCountLevelText"), "lvl. 8");
    EXPECT_FALSE(Interactable("EmployeeCountButton"));
    // More money brings another refresh. The button must stay off through it, since the limit and
    // not the total now decides.
    SetMoney(Money(1e15));
    EXPECT_FALSE(Press("EmployeeCountButton"));
    EXPECT_EQ(Label("EmployeeCountPriceText"), "MAX");
}

TEST_F(UpgradePanelTest, SpeedPastItsTopCostsNothingThenShowsMax) {
    Start();
    SetMoney(Money(1e30));
    // From level 1, 41 purchases lead to level 42 and carry the speed past 6.
    for (int i = 0; i < 41; ++i) ASSERT_TRUE(Press("EmployeeSpeedButton")) << i;
    // The purchase that passes the top still shows a price and leaves the button on.
    EXPECT_GT(gm().EmployeeSpeed(), 6.0f);
    EXPECT_NE(Label("EmployeeSpeedPriceText"), "MAX");
    EXPECT_TRUE(Interactable("EmployeeSpeedButton"));

    const double before = gm().totalMoney.ToDouble();
    // One more press is accepted but buys nothing: the total stays the same, the level remains 42
    // and only the price text turns to MAX.
    ASSERT_TRUE(Press("EmployeeSpeedButton"));
    EXPECT_EQ(gm().totalMoney.ToDouble(), before);
    EXPECT_EQ(Label("EmployeeSpeedPriceText"), "MAX");
    EXPECT_EQ(Label("EmployeeSpeedLevelText"), "lvl. 42");
    EXPECT_TRUE(Interactable("EmployeeSpeedButton"));  // the flag alone raises no refresh
    // The payment raises the refresh that finally reads the flag and turns the button off.
    gm().UpdateMoney();
    EXPECT_FALSE(Interactable("EmployeeSpeedButton"));
}

}  // namespace
}  // namespace uitest

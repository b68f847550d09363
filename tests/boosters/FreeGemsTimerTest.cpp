// The free-gems button: a fresh install can claim at once, a claim gives 10 gems and locks the button for a
// minute, and the cooldown runs on across a quit, a focus loss and the shop being closed.
#include <gtest/gtest.h>

#include <string>

#include "tests/boosters/RewardsFixture.h"

namespace rewards_test {
namespace {

// Presses the free-gems button in a simulated game and checks the lock from outside: what is
// shown, whether a press is accepted and how many seconds remain. Tests that look at the button
// boot first and then open the shop, because the button sits inside it. Run() moves frames and the
// wall clock together, while Restart() and a bare clock advance move the wall clock without
// matching frames, which is how time away is played.
class FreeGemsTimerTest : public RewardsFixture {
  protected:
    void OpenShop() {
        Obj("Shop").SetActive(true);
        Frame();
    }
    void CloseShop() { Obj("Shop").SetActive(false); }
    engine::Button& ClaimButton() { return *Obj("FreeGemsButton").GetComponent<engine::Button>(); }
    const std::string& TimerLabel() { return Obj("GemsTimerText").GetComponent<engine::Text>()->text; }
    // Also false while the shop is closed, because Shown() needs the parents active too. This and
    // Claimable() are therefore not opposites, and the shop has to be open before either is asked.
    bool Locked() {
        return !ClaimButton().interactable && Shown("GemsTimerText") && !Shown("FreeText") &&
               freeGems().IsGemsCollect() == 1;
    }
    bool Claimable() {
        return ClaimButton().interactable && Shown("FreeText") && !Shown("GemsTimerText") &&
               freeGems().IsGemsCollect() == 0;
    }
};

TEST_F(FreeGemsTimerTest, AFreshInstallClaimsAtOnceAndTheButtonLocksForAMinute) {
    Boot();
    EXPECT_EQ(freeGems().RemainingSeconds(), 0) << "claimable, read from the store while the shop is closed";
    OpenShop();
    EXPECT_TRUE(Claimable());
    ASSERT_TRUE(ClaimButton().Press());
    EXPECT_EQ(gm().totalDiamonds, 10);
    EXPECT_TRUE(Locked());
    // The lock is checked before this frame, the label only after it.
    Frame();
    EXPECT_EQ(TimerLabel(), "00:01:00");
    EXPECT_FALSE(ClaimButton().Press());
    // With the frame above this ends 59.525 s after the press, and the next 0.6 s end at 60.125 s,
    // so the two checks enclose the full minute.
    Run(59.5);
    EXPECT_TRUE(Locked());
    Run(0.6);
    EXPECT_TRUE(Claimable());
    EXPECT_FALSE(eng->prefs().HasKey(FreeGemsTimer::GemsRewardTime));
    EXPECT_FALSE(eng->prefs().HasKey(FreeGemsTimer::GemsTime));
    // The next save writes them back with the time already used up.
    CloseShop();
    OpenShop();
    EXPECT_TRUE(Claimable());
    ASSERT_TRUE(ClaimButton().Press());
    // 10 + 10: the press refused during the lock paid nothing.
    EXPECT_EQ(gm().totalDiamonds, 20);
}

TEST_F(FreeGemsTimerTest, TheCooldownRunsOnWhileTheGameIsClosed) {
    // 60 s less 30 played and 10 away leaves 20; less 30 and 40 it is below zero, which reads as
    // 0.
    const struct {
        double away;
        int left;  // 0: claimable on the first frame
    } cases[] = {{10, 20}, {40, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("away " + std::to_string(c.away));
        // The cases share one folder, so the cooldown left by the one before is wiped first.
        Boot([](engine::PlayerPrefs& p) { p.DeleteAll(); });
        OpenShop();
        ASSERT_TRUE(ClaimButton().Press());
        Run(30);
        Restart(c.away);
        EXPECT_NEAR(freeGems().RemainingSeconds(), c.left, 1) << "from the store, the shop still closed";
        OpenShop();
        if (c.left == 0) {
            EXPECT_TRUE(Claimable());
            continue;
        }
        EXPECT_TRUE(Locked());
        Run(c.left - 0.5);
        EXPECT_TRUE(Locked());
        Run(1);
        EXPECT_TRUE(Claimable());
    }
}

TEST_F(FreeGemsTimerTest, FocusLostAndAClosedShopDoNotStopTheCooldown) {
    Boot();
    OpenShop();
    ASSERT_TRUE(ClaimButton().Press());
    Frame();
    eng->SendFocus(false);
    // Only the wall clock moves here, with no frame run, so the 45 s expected below can only come
    // from clock time.
    clock->Advance(15);
    eng->SendFocus(true);
    Frame();
    EXPECT_NEAR(freeGems().RemainingSeconds(), 45, 1);
    CloseShop();
    Run(20);
    EXPECT_NEAR(freeGems().RemainingSeconds(), 25, 1);
    OpenShop();
    EXPECT_TRUE(Locked());
    EXPECT_EQ(TimerLabel().substr(0, 6), "00:00:");
}

TEST_F(FreeGemsTimerTest, TheCooldownTextShowsWholeHours) {
    Boot();
    // Hours do not roll over into days: 25 * 3600 + 59 seconds stays at 25 hours.
    for (const auto& [seconds, text] : std::vector<std::pair<double, std::string>>{
             {6000, "01:40:00"}, {60, "00:01:00"}, {25 * 3600 + 59, "25:00:59"}}) {
        freeGems().timer = countdown::TimeSpan::FromSeconds(seconds);
        EXPECT_EQ(freeGems().GetRemainingTime(), text) << seconds;
    }
}

}  // namespace
}  // namespace rewards_test

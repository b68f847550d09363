// The earning doubler: the first and the second video, the offer's return once a video is ready, the end of
// the countdown, restarts with and without a doubler, and what a kill right after a video leaves on disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/boosters/RewardsFixture.h"

namespace rewards_test {
namespace {

// Plays the doubler from a watched video to the end of its countdown and checks the economy's
// factor, the saved step, the offer button and the badge against each other. A test boots, reports
// a video as watched through WatchDoublerVideo(), then runs frames to reach the moment of
// interest. The step goes from 0 to 1 and 2 with the videos and back to 0 at the end, and the
// label follows it. EnableMe() stands for the service having a video ready, without which the
// offer stays hidden.
class PermanentEarningTest : public RewardsFixture {
  protected:
    /// What the video service does once a video for the doubler has been watched.
    void WatchDoublerVideo() {
        // A failed assertion leaves only this helper, not the calling test, which goes on with its
        // own checks.
        ASSERT_TRUE(Video("DoublerButton").Rewarded());
        Video("DoublerButton").DisableMe();  // the next video loads
    }
    float BadgeX() { return Obj("Badge").localPosition().x; }
    const std::string& Label() { return Obj("DoublerLabel").GetComponent<engine::Text>()->text; }
};

TEST_F(PermanentEarningTest, FirstVideoStartsFiveMinutesThatAKillRightAfterDoesNotLose) {
    Boot();
    EXPECT_EQ(Label(), "for 5 min");
    WatchDoublerVideo();
    EXPECT_TRUE(gm().isEarningBoostEnable);
    EXPECT_EQ(gm().permanentEarningFactor, 2.0f);
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(Label(), "add 15 min");
    EXPECT_EQ(RewardEvents(), std::vector<std::string>{"permanent 5"});
    EXPECT_FALSE(Shown("DoublerButton"));
    EXPECT_TRUE(Shown("Countdown"));
    EXPECT_EQ(countdown().MaxTimeInSec(), 300.0f);
    // No frame has run since the reward, so this is the start position; half a second later the
    // slide is over.
    EXPECT_EQ(BadgeX(), PermanentEarningBonus::kBadgeHiddenX) << "the badge starts its slide off screen";
    Run(0.5);
    EXPECT_EQ(BadgeX(), PermanentEarningBonus::kBadgeShownX);
    // 299.5 s are left, and the whole seconds are cut off, not rounded.
    EXPECT_EQ(countdown().remainingTime, 299);
    EXPECT_EQ(Obj("CountdownText").GetComponent<engine::Text>()->text, "04:59s");

    // The watched reward is on disk at once, the economy's flag with it: a kill now loses nothing.
    auto disk = OnDisk();
    EXPECT_EQ(disk->GetInt("booster_permanent_state"), 1);
    EXPECT_EQ(disk->GetInt("IsEarningBoostEnable"), 1);
    EXPECT_EQ(disk->GetFloat("_maxEarningBoosterTime"), 300.0f);
    EXPECT_TRUE(engine::DateTime::ParseRoundTrip(disk->GetString("_boosterRewardTime")));

    // One finished block pays twice.
    const double before = gm().totalMoney.ToDouble();
    // The balance is compared before and after a single payment, so that only this payout counts:
    // twice the amount for one block.
    gm().UpdateMoney();
    EXPECT_DOUBLE_EQ(gm().totalMoney.ToDouble() - before, 2 * gm().updatedRewardAmount.ToDouble());
}

TEST_F(PermanentEarningTest, TheHiddenOfferComesBackFiveToTenSecondsAfterAVideoIsReady) {
    Boot();
    Run(30);
    EXPECT_FALSE(Shown("DoublerButton")) << "no video ready, no offer";
    Video("DoublerButton").EnableMe();
    // The delay is somewhere from 5 to 10 s, so the test looks just before its earliest end, at
    // 4.9 s, and just after its latest, at 10.1 s.
    Run(4.9);
    EXPECT_FALSE(Shown("DoublerButton"));
    Run(5.2);
    EXPECT_TRUE(Shown("DoublerButton"));
    EXPECT_EQ(Label(), "for 5 min");

    WatchDoublerVideo();
    EXPECT_FALSE(Shown("DoublerButton"));
    Run(3);  // the next video loads
    // The delay counts from here and not from the watched video, so 4.9 s later, 7.9 s after the
    // reward, the offer must still be hidden.
    Video("DoublerButton").EnableMe();
    Run(4.9);
    EXPECT_FALSE(Shown("DoublerButton"));
    Run(5.2);
    EXPECT_TRUE(Shown("DoublerButton"));
    EXPECT_EQ(Label(), "add 15 min");
}

TEST_F(PermanentEarningTest, SecondVideoAddsFifteenMinutesAndTheOfferStaysAwayUntilTheEnd) {
    Boot();
    WatchDoublerVideo();
    Run(180);
    EXPECT_EQ(countdown().remainingTime, 120);
    WatchDoublerVideo();
    EXPECT_EQ(Step(), 2);
    // The new time is added to what is left, and the maximum becomes the sum: 300 - 180 = 120, and
    // 120 + 900 = 1020.
    EXPECT_EQ(countdown().MaxTimeInSec(), 1020.0f);
    EXPECT_EQ(RewardEvents(), (std::vector<std::string>{"permanent 5", "permanent 15"}));
    EXPECT_EQ(Label(), "add 15 min") << "unchanged from step 2 on";
    Run(1);
    EXPECT_EQ(countdown().remainingTime, 1019);
    Video("DoublerButton").EnableMe();
    // Three times the longest delay, so a button still hidden now is held back by step 2 and not
    // merely late.
    Run(30);
    EXPECT_FALSE(Shown("DoublerButton"));
}

TEST_F(PermanentEarningTest, TheEndPutsTheFactorTheStepAndTheLabelBackAndSlidesTheBadgeOut) {
    Boot();
    WatchDoublerVideo();
    Run(299.5);
    EXPECT_TRUE(gm().isEarningBoostEnable);
    // Ends 300.1 s after the reward, a tenth of a second into the slide out. The countdown is
    // already hidden by then, while its parent, the badge, is still shown.
    Run(0.6);
    EXPECT_FALSE(gm().isEarningBoostEnable);
    EXPECT_EQ(gm().permanentEarningFactor, 1.0f);
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(Label(), "for 5 min");
    EXPECT_FALSE(Shown("Countdown"));
    EXPECT_TRUE(Shown("Badge")) << "still sliding out";
    Run(0.3);
    EXPECT_EQ(BadgeX(), PermanentEarningBonus::kBadgeHiddenX);
    EXPECT_FALSE(Shown("Badge"));
    // No quit was sent, so the cleared flag was saved by the end of the countdown itself.
    EXPECT_EQ(OnDisk()->GetInt("IsEarningBoostEnable"), 0);
}

TEST_F(PermanentEarningTest, ARestartUsesUpTheTimeAwayAndOneWithoutADoublerForcesStepZero) {
    // 300 s less 100 played leaves 200. Being away for 100 s leaves 100, while 250 s use up more
    // than there was and end the doubler.
    const struct {
        const char* name;
        double away;
        int left;  // -1: ended
    } cases[] = {{"200 s left, 100 s away", 100, 100}, {"200 s left, 250 s away", 250, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Boot([](engine::PlayerPrefs& p) { p.DeleteAll(); });
        WatchDoublerVideo();
        Run(100);
        Restart(c.away);
        Frame();
        if (c.left < 0) {
            EXPECT_FALSE(gm().isEarningBoostEnable);
            EXPECT_EQ(gm().permanentEarningFactor, 1.0f);
            EXPECT_EQ(Step(), 0);
            EXPECT_FALSE(Shown("Countdown"));
            continue;
        }
        EXPECT_EQ(gm().permanentEarningFactor, 2.0f);
        EXPECT_EQ(Step(), 1);
        EXPECT_TRUE(Shown("Badge"));
        // The second of tolerance covers the frames run since the start and the cut to whole
        // seconds.
        EXPECT_NEAR(countdown().remainingTime, c.left, 1);
    }

    // Saved at step 2 without a running doubler: the step goes back to 0 at start.
    Boot([](engine::PlayerPrefs& p) {
        p.DeleteAll();
        // The step and the flag contradict each other on purpose: the flag decides, and the step
        // is reset to match it.
        p.SetInt("booster_permanent_state", 2);
        p.SetInt("IsEarningBoostEnable", 0);
    });
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(gm().permanentEarningFactor, 1.0f);
    EXPECT_EQ(Label(), "for 5 min");
    EXPECT_FALSE(Shown("Badge"));
}

TEST_F(PermanentEarningTest, CountdownTextShowsMinutesAndSeconds) {
    Boot();
    // Whole hours are dropped: 3661 s is 1 h 1 min 1 s and shows as 01:01s.
    for (const auto& [seconds, text] : std::vector<std::pair<double, std::string>>{
             {17 * 60 + 5, "17:05s"}, {59, "00:59s"}, {3600 + 61, "01:01s"}}) {
        countdown().timer = countdown::TimeSpan::FromSeconds(seconds);
        EXPECT_EQ(countdown().GetRemainingTime(), text) << seconds;
    }
}

}  // namespace
}  // namespace rewards_test

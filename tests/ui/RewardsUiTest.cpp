// The rewarded videos, the earning doubler, the free-gems button and the timed offers as the gameplay scene
// builds them from ui_gameplay.json and rewards.json.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "boosters/ButtonScript.h"
#include "boosters/FreeGemsTimer.h"
#include "boosters/InGameBooster.h"
#include "boosters/PermanentEarningBonus.h"
#include "boosters/RewardButton.h"
#include "services/Platform.h"
#include "tests/ui/UiFixture.h"

namespace uitest {
namespace {

using Ads_Integration::RewardButton;
using Ads_Integration::RewardType;

// Adds shortcuts to the advertising side of the scene. Both go through the running engine, so a
// test must call Start or Load before it uses them.
class RewardsUiTest : public GamePlayFixture {
  protected:
    // The cast is to a reference, so a platform holding another kind of service throws
    // std::bad_cast here instead of handing back a null.
    RecordingRewardedVideo& sdk() {
        return dynamic_cast<RecordingRewardedVideo&>(*Platform::Of(*eng).rewardedVideo);
    }
    RewardButton& Video(const std::string& name) { return *Obj(name).GetComponent<RewardButton>(); }
};

TEST_F(RewardsUiTest, TheSceneHandsItsVideoButtonsToTheServiceAndCarriesAtLeastThreeOffers) {
    Start();
    std::vector<std::string> listed;
    // Names are collected in listing order and compared as a vector, so a change of order fails as
    // well as a missing button.
    for (const auto& ref : sdk().listed) listed.push_back(ref->object().name());
    EXPECT_EQ(listed,
              (std::vector<std::string>{"LevelUpVideoButton", "VideoGemsButton", "PermanentEarningButton"}));
    EXPECT_TRUE(sdk().withheld.empty()) << "the doubler is listed, so it is offered by default";
    EXPECT_EQ(Video("LevelUpVideoButton").myRewardType, RewardType::LevelUpX5Bonus);
    EXPECT_EQ(Video("VideoGemsButton").myRewardType, RewardType::FreeGems);
    EXPECT_EQ(Video("PermanentEarningButton").myRewardType, RewardType::PermanentEarning);
    EXPECT_FALSE(Shown("PermanentEarningButton")) << "it comes once a video is ready";
    EXPECT_EQ(Label("PermanentBoosterTimerText"), "for 5 min");

    std::set<std::string> offers;
    for (const TimeBonusScripts::ButtonScript* offer : InGameBooster::Instance->inLoopBonuses) {
        const std::string& name = offer->object().name();
        SCOPED_TRACE(name);
        offers.insert(name);
        EXPECT_FALSE(Shown(name));
        const RewardButton& video = Video(name);
        EXPECT_NE(video.myRewardType, RewardType::PermanentEarning);
        EXPECT_FALSE(video.enableDisable) << "the service must not hide what the scheduler shows";
        ASSERT_NE(offer->fillAmountImage, nullptr);
        EXPECT_FALSE(Label(name + "Caption").empty());
    }
    // The set keeps distinct names, so two offers sharing a name would count once towards the
    // three.
    EXPECT_GE(offers.size(), 3u);

    const FreeGemsTimer& freeGems = *Obj("FreeGemsButton").GetComponent<FreeGemsTimer>();
    // These compare pointers: the timer must refer to the very text objects of the scene, not to
    // others with equal wording.
    EXPECT_EQ(freeGems.freeText, Obj("FreeGemsFreeText").GetComponent<engine::Text>());
    EXPECT_EQ(freeGems.gemsTimer, Obj("FreeGemsTimerText").GetComponent<engine::Text>());
}

TEST_F(RewardsUiTest, AWatchedLevelUpVideoPaysFiveTimesTheBonusThroughThePanel) {
    Start(LevelReadyPrefs(0, 4));
    ASSERT_TRUE(Press("LevelButton"));
    ASSERT_TRUE(Press("LevelUpVideoButton"));
    EXPECT_EQ(sdk().shows, std::vector<std::string>{"LevelUpVideoButton"});
    EXPECT_TRUE(Shown("LevelUpPanel")) << "nothing is paid before the video has played";
    // The press only records a show request; calling Rewarded here plays the part of a video
    // watched to its end.
    EXPECT_TRUE(Video("LevelUpVideoButton").Rewarded());
    EXPECT_EQ(hud().CurrentLevel(), 5);
    // Five times a bonus of 250, on a store that was given no money.
    EXPECT_DOUBLE_EQ(gm().totalMoney.ToDouble(), 1250.0);
    EXPECT_FALSE(Shown("LevelUpPanel"));
}

TEST_F(RewardsUiTest, AnOfferShowsAt90SecondsAndAVideoThereGrantsItsGems) {
    Start();
    // Start has already run one frame. These 2694 frames bring the game to about 89.83 seconds,
    // and the 12 frames of the next run carry it to about 90.23, just past the 90-second mark.
    Run(89.8);
    std::string shown;
    for (const TimeBonusScripts::ButtonScript* offer : InGameBooster::Instance->inLoopBonuses)
        EXPECT_FALSE(offer->object().activeInHierarchy());
    Run(0.4);
    for (const TimeBonusScripts::ButtonScript* offer : InGameBooster::Instance->inLoopBonuses)
        if (offer->object().activeInHierarchy()) shown = offer->object().name();
    // Which offer comes up is not fixed by the test, so its name is looked up; an empty name means
    // that none appeared.
    ASSERT_FALSE(shown.empty());
    ASSERT_TRUE(Press(shown));
    EXPECT_EQ(sdk().shows, std::vector<std::string>{shown});
    EXPECT_TRUE(Video(shown).Rewarded());
    EXPECT_EQ(gm().totalDiamonds, RewardButton::kFreeGems);
    // Counted from the first frame, this ends near 104.7 seconds and the next run near 105.3, so
    // the two checks stand on either side of a 15-second offer that began at 90.
    Run(14.5);
    EXPECT_TRUE(Shown(shown)) << "a tap does not end the offer";
    Run(0.6);
    EXPECT_FALSE(Shown(shown));
}

}  // namespace
}  // namespace uitest

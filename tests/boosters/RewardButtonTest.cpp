// Rewarded-video buttons: what a watched video grants and logs, what the buttons do when the video service
// makes them ready or not, and which buttons the rewarded-video list hands to the service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boosters/RvListManager.h"
#include "tests/boosters/RewardsFixture.h"

namespace rewards_test {
namespace {

using Ads_Integration::RewardButton;

class RewardButtonTest : public RewardsFixture {};

TEST_F(RewardButtonTest, FreeGemsGrantedTwiceGiveSixtyGemsAndTwoEvents) {
    Boot();
    EXPECT_TRUE(Video("GemsVideo").Rewarded());
    EXPECT_TRUE(Video("GemsVideo").Rewarded());
    EXPECT_EQ(gm().totalDiamonds, 60);
    Run(3);
    EXPECT_EQ(gm().ShownDiamonds(), 60) << "both gains count up on screen";
    EXPECT_EQ(RewardEvents(), (std::vector<std::string>{"free gems", "free gems"}));
    EXPECT_EQ(RewardButton::VideosWatched(*eng), 2);
}

TEST_F(RewardButtonTest, VipBonusLogsItsEventAndChangesNoGameState) {
    Boot();
    const std::string store = eng->prefs().Digest();
    EXPECT_TRUE(Video("VipVideo").Rewarded());
    Run(3);
    EXPECT_EQ(RewardEvents(), std::vector<std::string>{"vip bonus"});
    EXPECT_EQ(gm().totalDiamonds, 0);
    EXPECT_EQ(gm().totalMoney.ToDouble(), 0.0);
    EXPECT_EQ(gm().permanentEarningFactor, 1.0f);
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(eng->prefs().Digest(), store);
}

// Without the part that grants it, a watched video grants nothing, says so once, and tells the service.
TEST_F(RewardButtonTest, AVideoWhoseRewardHasNoOwnerGrantsNothingWithOneErrorLine) {
    const struct {
        const char* video;
        const char* gone;  // object destroyed before the reward, or null
        const char* owner;
    } cases[] = {
        {"LevelUpVideo", nullptr, "level-up panel"},
        {"DoublerButton", "Doubler", "earning doubler"},
        {"GemsVideo", "GameManager", "economy manager"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.video);
        Boot();
        if (c.gone) eng->Destroy(Obj(c.gone));
        Frame();
        engine::GetLog().Clear();
        EXPECT_FALSE(Video(c.video).Rewarded());
        EXPECT_EQ(ErrorLines(), 1u);
        EXPECT_TRUE(engine::GetLog().Contains(c.owner));
        EXPECT_TRUE(RewardEvents().empty());
        EXPECT_EQ(Step(), 0);
        if (Managers::GameManager::Instance) {
            EXPECT_EQ(gm().permanentEarningFactor, 1.0f);
            EXPECT_EQ(gm().totalDiamonds, 0);
        }
    }
}

TEST_F(RewardButtonTest, WithoutAVideoAButtonHidesOrOnlyStopsBeingPressable) {
    for (const bool enableDisable : {false, true}) {
        SCOPED_TRACE(enableDisable ? "hides" : "stays shown");
        Boot();
        RewardButton& video = Video("GemsVideo");
        video.enableDisable = enableDisable;
        video.EnableMe();
        EXPECT_TRUE(video.rvLoaded);
        EXPECT_TRUE(video.myButton->interactable);
        video.DisableMe();
        EXPECT_FALSE(video.rvLoaded);
        EXPECT_EQ(Shown("GemsVideo"), !enableDisable);
        EXPECT_EQ(video.myButton->interactable, enableDisable);
        video.EnableMe();
        EXPECT_TRUE(video.rvLoaded);
        EXPECT_TRUE(video.myButton->interactable);
        // Rewarded() leaves availability to the service.
        EXPECT_TRUE(video.Rewarded());
        EXPECT_TRUE(video.rvLoaded);
    }
}

TEST_F(RewardButtonTest, APressHandsTheVideoToTheServiceAndGrantsNothingByItself) {
    Boot();
    Video("GemsVideo").WatchRewardedVideo();
    auto& sdk = dynamic_cast<RecordingRewardedVideo&>(*Platform::Of(*eng).rewardedVideo);
    EXPECT_EQ(sdk.shows, std::vector<std::string>{"GemsVideo"});
    Run(3);
    EXPECT_EQ(gm().totalDiamonds, 0);
    EXPECT_EQ(RewardButton::VideosWatched(*eng), 0);
}

// The rewarded-video button named `name` among the roots of `scene` and below them.
RewardButton* InScene(engine::Scene& scene, const char* name) {
    for (size_t i = 0; i < scene.rootCount(); ++i)
        if (engine::SceneObject* o = scene.root(i).FindDescendant(name))
            return o->GetComponent<RewardButton>();
    return nullptr;
}

// The doubler's button is on the list when the scene lists it or the remote value is exactly 1; otherwise it
// is withheld, and every listed button is handed to the service once.
TEST_F(RewardButtonTest, TheListNamesTheDoublerWhenTheSceneOrTheRemoteValueSaysSo) {
    const struct {
        bool listedByScene;
        int remote;
        std::vector<std::string> listed;
        std::vector<std::string> withheld;
    } cases[] = {
        {false, 0, {"GemsVideo"}, {"DoublerButton"}},  {false, 1, {"GemsVideo", "DoublerButton"}, {}},
        {false, 2, {"GemsVideo"}, {"DoublerButton"}},  {true, 0, {"GemsVideo", "DoublerButton"}, {}},
        {true, 1, {"GemsVideo", "DoublerButton"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.listedByScene ? "listed" : "not listed") + ", remote " +
                     std::to_string(c.remote));
        const bool listedByScene = c.listedByScene;
        extra = [listedByScene](engine::Scene& s) {
            auto& list = s.Create("RvList").AddComponent<Ads_Integration::RvListManager>();
            list.myRewardedList.push_back(InScene(s, "GemsVideo"));
            if (listedByScene) list.myRewardedList.push_back(InScene(s, "DoublerButton"));
            list.permanentBonus = InScene(s, "DoublerButton");
        };
        const int remote = c.remote;
        Boot([remote](engine::PlayerPrefs& p) { p.SetInt("bonus_permanent_double", remote); });
        auto& sdk = dynamic_cast<RecordingRewardedVideo&>(*Platform::Of(*eng).rewardedVideo);
        EXPECT_EQ(sdk.serveCalls, 1);
        auto names = [](const std::vector<engine::Ref<RewardedVideoPlacement>>& refs) {
            std::vector<std::string> out;
            for (const auto& r : refs) out.push_back(r->object().name());
            return out;
        };
        EXPECT_EQ(names(sdk.listed), c.listed);
        EXPECT_EQ(names(sdk.withheld), c.withheld);
    }
}

}  // namespace
}  // namespace rewards_test

// The booster panel, the HUD strip and the time-warp panel of the real main screen, used through their
// buttons as a player does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "boosters/BoosterManager.h"
#include "tests/common/TempDir.h"

namespace uitest {
namespace {

using Names = std::vector<std::string>;

class BoosterPanelTest : public GamePlayFixture {
  protected:
    BoosterManager& bm() { return *BoosterManager::Instance; }

    /// A first start with `gems` on the store in the test's folder.
    void StartWithGems(int gems) {
        auto prefs = engine::PlayerPrefs::Open(dir.path());
        prefs->SetInt("TotalDiamonds", gems);
        Start(std::move(prefs));
    }
    /// Quits and starts again on the same store.
    void Restart() {
        eng->SendQuit();
        eng.reset();
        Start(engine::PlayerPrefs::Open(dir.path()));
    }
    /// Whether a tap at the middle of button `name` reaches it, as a tap in the window would.
    bool Reachable(const std::string& name) {
        auto* b = Obj(name).GetComponent<engine::Button>();
        return b && engine::ui::HitTest(*eng, b->ScreenRect().Center()) == b;
    }

    testutil::TempDir dir{"booster-panel"};
};

TEST_F(BoosterPanelTest, ABoosterBoughtOnThePanelShowsInTheStrip) {
    StartWithGems(15);
    Run(0.5);
    ASSERT_TRUE(Reachable("BoostersButton"));
    ASSERT_TRUE(Press("BoostersButton"));
    EXPECT_EQ(gui().openPanelNames(), Names{"BoosterShopPanel"});
    EXPECT_EQ(Label("BoosterOption0Text"), "x2 speed for 10 min");
    EXPECT_EQ(Label("BoosterOption0PriceText"), "15 gems");
    EXPECT_EQ(Label("BoosterOption2Text"), "x5 speed for 15 min");
    for (const char* option :
         {"BoosterOption0Button", "BoosterOption1Button", "BoosterOption2Button", "BoosterShopCloseButton"})
        EXPECT_TRUE(Reachable(option)) << option;

    ASSERT_TRUE(Press("BoosterOption0Button"));
    EXPECT_EQ(gm().totalDiamonds, 0);
    EXPECT_FLOAT_EQ(gm().boostFactor, 2.0f);
    ASSERT_TRUE(Shown("BoosterPanel"));
    EXPECT_EQ(Obj("BoosterIconImage").GetComponent<engine::Image>()->sprite, "booster_x2");
    ASSERT_TRUE(Reachable("BoosterPanelCloseButton"));
    ASSERT_TRUE(Press("BoosterPanelCloseButton"));
    EXPECT_FALSE(Shown("BoosterPanel"));
    ASSERT_TRUE(Press("BoosterShopCloseButton"));
    EXPECT_TRUE(gui().openPanelNames().empty());

    Run(0.5);
    EXPECT_EQ(Label("BoosterMultiplierText"), "x2");
    EXPECT_EQ(Label("BoosterTimerText"), "09m 59s");
    // The strip sits on screen above the upgrade buttons, clear of them.
    const engine::Rect strip = Obj("BoosterTimerPanel").GetComponent<engine::Widget>()->ScreenRect();
    const engine::Rect upgrade = Obj("EmployeeEarningButton").GetComponent<engine::Widget>()->ScreenRect();
    EXPECT_GE(strip.y, 0.0f);
    EXPECT_LE(strip.y + strip.h, upgrade.y);

    // When it runs out, the strip slides off the bottom of the screen.
    Run(10 * 60 * 1.02);
    EXPECT_FLOAT_EQ(gm().boostFactor, 1.0f);
    EXPECT_EQ(Label("BoosterTimerText"), "");
    EXPECT_EQ(Label("BoosterMultiplierText"), "");
    EXPECT_GE(Obj("BoosterTimerPanel").GetComponent<engine::Widget>()->ScreenRect().y,
              engine::kReferenceHeight);
}

// The next world starts a fresh economy, which does not read the saved boost flag: the booster that runs on
// must still be applied.
TEST_F(BoosterPanelTest, ABoosterKeepsRunningInTheNextWorld) {
    StartWithGems(60);
    ASSERT_TRUE(Press("BoostersButton"));
    ASSERT_TRUE(Press("BoosterOption2Button"));  // x5 for 15 minutes
    Run(10);
    gui().NextWorld();
    Run(1);
    ASSERT_EQ(eng->activeSceneName(), scenes::kGamePlay);
    EXPECT_FLOAT_EQ(gm().boostFactor, 5.0f);
    EXPECT_TRUE(gm().isBoostEnable);
    EXPECT_EQ(Label("BoosterMultiplierText"), "x5");
    EXPECT_EQ(Label("BoosterTimerText").substr(0, 3), "14m");
}

TEST_F(BoosterPanelTest, TooFewGemsForABoosterLeadsToTheGemShop) {
    StartWithGems(20);
    ASSERT_TRUE(Press("BoostersButton"));
    ASSERT_TRUE(Press("BoosterOption1Button"));  // 25 gems
    EXPECT_EQ(gm().totalDiamonds, 20);
    EXPECT_FLOAT_EQ(gm().boostFactor, 1.0f);
    ASSERT_TRUE(Shown("NotEnoughPanel"));
    ASSERT_TRUE(Reachable("NotEnoughShopButton"));
    ASSERT_TRUE(Press("NotEnoughShopButton"));
    EXPECT_EQ(gui().openPanelNames(), (Names{"BoosterShopPanel", "ShopPanel"}));
    ASSERT_TRUE(Press("ShopCloseButton"));
    EXPECT_TRUE(Shown("BoosterShopPanel"));
}

TEST_F(BoosterPanelTest, ATimeWarpFromTheShopIsCollectedOnItsPanelAfterARestart) {
    StartWithGems(10);
    EXPECT_EQ(Label("TimeWarp30Text"), "$78.5K");
    EXPECT_EQ(Label("TimeWarp30PriceText"), "for 10 gems");
    EXPECT_EQ(Label("TimeWarp120PriceText"), "for 32 gems");
    ASSERT_TRUE(Press("StoreButton"));
    ASSERT_TRUE(Reachable("TimeWarp30Button"));
    ASSERT_TRUE(Press("TimeWarp30Button"));
    EXPECT_EQ(gm().totalDiamonds, 0);
    ASSERT_TRUE(Shown("TimeRewardPanel"));
    EXPECT_EQ(Label("TimeRewardAmountText"), "78.5K");
    const double before = gm().totalMoney.ToDouble();

    Restart();
    ASSERT_TRUE(Shown("TimeRewardPanel"));
    EXPECT_EQ(Label("TimeRewardAmountText"), "78.5K");
    EXPECT_EQ(gm().totalDiamonds, 0);
    ASSERT_TRUE(Reachable("TimeWarpCollectButton"));
    ASSERT_TRUE(Press("TimeWarpCollectButton"));
    EXPECT_FALSE(Shown("TimeRewardPanel"));
    EXPECT_DOUBLE_EQ(gm().totalMoney.ToDouble(), before + 78500.0);
}

}  // namespace
}  // namespace uitest

// The panel stack, the shop, the settings and the not-enough notice, opened by their buttons.
#include <gtest/gtest.h>

#include <vector>

#include "UiFixture.h"
#include "boosters/SettingPanel.h"
#include "boosters/ShopPanel.h"
#include "services/SoundManager.h"

namespace uitest {
namespace {

using PanelsTest = GamePlayFixture;
using Names = std::vector<std::string>;

TEST_F(PanelsTest, OnePanelAtATimeUnlessTheNoticeLeadsToTheShop) {
    Start(LevelReadyPrefs(0));

    ASSERT_TRUE(Press("LevelButton"));
    ASSERT_TRUE(Press("SettingsButton"));  // refused: the level-up panel is open
    ASSERT_TRUE(Press("StoreButton"));     // refused as well, though the prices refresh
    EXPECT_EQ(gui().openPanelNames(), Names{"LevelUpPanel"});
    EXPECT_FALSE(Shown("SettingPanel"));
    EXPECT_FALSE(Shown("ShopPanel"));

    // Too few gems: the notice appears beside the stack and its shop button opens the shop over the panel.
    ASSERT_TRUE(Press("LevelUpGemsButton"));
    ASSERT_TRUE(Shown("NotEnoughPanel"));
    // The way into the shop refreshes the time-warp amounts, which follow the earning per block.
    gm().updatedRewardAmount = Money(1000.0);
    ASSERT_TRUE(Press("NotEnoughShopButton"));
    EXPECT_EQ(Label("TimeWarp30Text"), "$157.0K");
    EXPECT_FALSE(Shown("NotEnoughPanel"));
    EXPECT_EQ(gui().openPanelNames(), (Names{"LevelUpPanel", "ShopPanel"}));
    EXPECT_FALSE(Shown("LevelUpPanel"));
    EXPECT_TRUE(Shown("ShopPanel"));
    // The permission let the shop open and is spent on it: nothing else opens over the shop.
    EXPECT_FALSE(gui().canShowStore);
    ASSERT_TRUE(Press("SettingsButton"));
    EXPECT_EQ(gui().openPanelNames(), (Names{"LevelUpPanel", "ShopPanel"}));
    EXPECT_FALSE(Shown("SettingPanel"));
    EXPECT_TRUE(Shown("ShopPanel"));

    ASSERT_TRUE(Press("ShopCloseButton"));
    EXPECT_EQ(gui().openPanelNames(), Names{"LevelUpPanel"});
    EXPECT_TRUE(Shown("LevelUpPanel"));
    EXPECT_FALSE(gui().canShowStore);
    // The permission is spent: the settings stay closed again.
    ASSERT_TRUE(Press("SettingsButton"));
    EXPECT_EQ(gui().openPanelNames(), Names{"LevelUpPanel"});
}

// What a call could change: the stack, which panels show, the money, the gems, the shop's scroll and the
// running tweens.
struct PanelState {
    Names stack;
    std::vector<bool> shown;
    double money;
    int gems;
    float scroll;
    size_t tweens;
    friend bool operator==(const PanelState&, const PanelState&) = default;
};

TEST_F(PanelsTest, PanelsWithoutARewardOrSectionsIgnoreThoseCalls) {
    Start(LevelReadyPrefs(50));
    auto state = [this] {
        PanelState st{gui().openPanelNames(),
                      {},
                      gm().totalMoney.ToDouble(),
                      gm().totalDiamonds,
                      Obj("ShopPanel").GetComponent<UI::ShopPanel>()->scrollRect->verticalNormalizedPosition,
                      eng->tweens.Count()};
        for (const char* panel : {"LevelUpPanel", "SettingPanel", "ShopPanel", "NotEnoughPanel"})
            st.shown.push_back(Shown(panel));
        return st;
    };
    Obj("ShopPanel").GetComponent<UI::ShopPanel>()->scrollRect->verticalNormalizedPosition = 0.5f;
    const struct {
        const char* panel;
        const char* openWith;
    } cases[] = {{"SettingPanel", "SettingsButton"}, {"NotEnoughPanel", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        auto& panel = *Obj(c.panel).GetComponent<UI::BasePanel>();
        if (c.openWith)
            ASSERT_TRUE(Press(c.openWith));
        else
            gui().ShowNotEnoughPanel();
        ASSERT_TRUE(Shown(c.panel));
        const PanelState before = state();
        panel.GiveRewardWithRewardedVideo();
        for (int section : {0, 1, 7}) panel.ScrollToPosition(section);
        eng->Frame(kFrame);
        EXPECT_EQ(state(), before);
        panel.ClosePanel();
    }

    // The same look sees a panel that does act on them: the level-up panel pays its video reward.
    ASSERT_TRUE(Press("LevelButton"));
    const PanelState before = state();
    Obj("LevelUpPanel").GetComponent<UI::BasePanel>()->GiveRewardWithRewardedVideo();
    EXPECT_FALSE(state() == before);
}

TEST_F(PanelsTest, ClosingWithAnEmptyStackLeavesItEmpty) {
    Start();
    ASSERT_TRUE(Press("SettingsButton"));
    EXPECT_EQ(gui().openPanelNames(), Names{"SettingPanel"});
    ASSERT_TRUE(Press("SettingsCloseButton"));
    EXPECT_TRUE(gui().openPanelNames().empty());
    Obj("SettingPanel").GetComponent<UI::SettingPanel>()->ClosePanel();
    EXPECT_TRUE(gui().openPanelNames().empty());
    EXPECT_FALSE(Shown("SettingPanel"));
    // The stack still works after the extra close.
    ASSERT_TRUE(Press("SettingsButton"));
    EXPECT_EQ(gui().openPanelNames(), Names{"SettingPanel"});
}

TEST_F(PanelsTest, ShopOpensAtItsTopAndScrollsFromThereToASection) {
    Start();
    auto& shop = *Obj("ShopPanel").GetComponent<UI::ShopPanel>();
    engine::ScrollView& view = *shop.scrollRect;
    shop.gemLocation = 0.3;
    view.verticalNormalizedPosition = 0.3f;

    ASSERT_TRUE(Press("StoreGemsButton"));
    EXPECT_EQ(view.verticalNormalizedPosition, 1.0f);  // opening shows the top
    Run(0.1);
    EXPECT_GT(view.verticalNormalizedPosition, 0.3f);
    EXPECT_LT(view.verticalNormalizedPosition, 1.0f);
    Run(0.2);
    EXPECT_FLOAT_EQ(view.verticalNormalizedPosition, 0.3f);

    // Any other section jumps to the bottom at once.
    shop.ScrollToPosition(7);
    EXPECT_EQ(view.verticalNormalizedPosition, 0.0f);
    Run(0.5);
    EXPECT_EQ(view.verticalNormalizedPosition, 0.0f);

    // The coin tab scrolls from the top, taking 0.4 s.
    shop.coinLocation = 0.6;
    ASSERT_TRUE(Press("ShopCoinsTabButton"));
    Run(0.3);
    EXPECT_GT(view.verticalNormalizedPosition, 0.6f);
    Run(0.15);
    EXPECT_FLOAT_EQ(view.verticalNormalizedPosition, 0.6f);

    ASSERT_TRUE(Press("ShopCloseButton"));
    ASSERT_TRUE(Press("StoreButton"));
    EXPECT_EQ(view.verticalNormalizedPosition, 1.0f);
    EXPECT_EQ(gui().openPanelNames(), Names{"ShopPanel"});

    // Closed in mid-scroll and opened again: the old scroll does not pull the view down from the top.
    ASSERT_TRUE(Press("ShopCloseButton"));
    ASSERT_TRUE(Press("StoreGemsButton"));
    Run(0.1);
    ASSERT_LT(view.verticalNormalizedPosition, 1.0f);
    ASSERT_TRUE(Press("ShopCloseButton"));
    ASSERT_TRUE(Press("StoreButton"));
    EXPECT_EQ(view.verticalNormalizedPosition, 1.0f);
    eng->Frame(kFrame);
    EXPECT_EQ(view.verticalNormalizedPosition, 1.0f);
    Run(0.5);
    EXPECT_EQ(view.verticalNormalizedPosition, 1.0f);
}

TEST_F(PanelsTest, SettingsShowTheStoredStateAndStoreEachToggle) {
    auto prefs = engine::PlayerPrefs::InMemory();
    prefs->SetInt("IsMusicOn", 0);
    prefs->SetInt("IsVibrationOn", 2);  // anything but 1 is off
    Start(std::move(prefs));
    ASSERT_TRUE(Press("SettingsButton"));
    eng->Frame(kFrame);
    auto toggle = [this](const char* name) -> engine::Toggle& {
        return *Obj(name).GetComponent<engine::Toggle>();
    };
    EXPECT_TRUE(toggle("SoundToggle").isOn);
    EXPECT_FALSE(toggle("MusicToggle").isOn);
    EXPECT_FALSE(toggle("VibrationToggle").isOn);
    EXPECT_EQ(eng->prefs().GetInt("IsVibrationOn"), 2);  // showing the state writes nothing

    ASSERT_TRUE(toggle("MusicToggle").Press());
    EXPECT_EQ(eng->prefs().GetInt("IsMusicOn"), 1);
    ASSERT_TRUE(toggle("SoundToggle").Press());
    EXPECT_EQ(eng->prefs().GetInt("IsSoundOn"), 0);
    ASSERT_TRUE(toggle("VibrationToggle").Press());
    EXPECT_EQ(SoundManager::Instance->IsVibrationOn(), 1);
}

class RecordingVibration : public Vibration {
  public:
    explicit RecordingVibration(std::vector<int>& calls) : calls_(calls) {}
    void Vibrate(int milliseconds) override { calls_.push_back(milliseconds); }

  private:
    std::vector<int>& calls_;
};

TEST_F(PanelsTest, VibrationFollowsItsSettingAndTruncatesTheDuration) {
    Start();
    std::vector<int> calls;
    SoundManager& sound = *SoundManager::Instance;
    sound.SetVibration(std::make_unique<RecordingVibration>(calls));
    sound.PlayVibration(1.0f);  // setting absent: on
    sound.PlayVibration(0.9f);
    sound.SetIsVibrationOn(0);
    sound.PlayVibration(1.0f);
    EXPECT_EQ(calls, (std::vector<int>{1, 0}));
}

TEST(DesktopVibrationTest, WritesADebugLine) {
    engine::Log& log = engine::GetLog();
    DesktopVibration(log).Vibrate(7);
    EXPECT_TRUE(log.Contains("Vibrate 7 ms"));
}

}  // namespace
}  // namespace uitest

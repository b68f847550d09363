// The level bar, the level button and the three ways of taking the level-up bonus.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "UiFixture.h"
#include "tests/common/TempDir.h"
#include "workers/ParticleManager.h"

namespace uitest {
namespace {

using LevelProgressionTest = GamePlayFixture;

// Brackets the 30 seconds from both sides: at 29.9 the bar is still short of full, and at 30.1 the
// button has taken its place.
TEST_F(LevelProgressionTest, NewPlayerBarFillsIn30SecondsThenShowsTheLevelButton) {
    Start();
    EXPECT_EQ(Label("LevelText"), "Lvl 0");
    EXPECT_TRUE(Shown("LevelFillBarParent"));
    EXPECT_FALSE(Shown("LevelButton"));
    // Press reports false for a button that is not shown, so later tests can assert on it to prove
    // that the button was available.
    EXPECT_FALSE(Press("LevelButton"));
    Run(29.9);
    EXPECT_LT(hud().levelFillBarProgress(), 1.0f);
    EXPECT_FALSE(Shown("LevelButton"));
    Run(0.2);
    EXPECT_TRUE(Shown("LevelButton"));
    EXPECT_FALSE(Shown("LevelFillBarParent"));
    // The default of -1 tells a stored 0 from a missing key, so this proves that the fill was
    // written back as empty once the button appeared.
    EXPECT_EQ(eng->prefs().GetFloat("LevelFillBarProgress", -1.0f), 0.0f);
}

// The expected times allow 3 seconds for each tenth still to fill and count only whole tenths as
// filled. A fill of 0.37 counts as 3 tenths, leaving 7 and so 21 seconds; 0.99 counts as 9 tenths,
// leaving 3 seconds.
TEST(LevelFillTime, IsTheCoarseEstimateFromTheSavedFill) {
    struct Case {
        float saved;
        int seconds;
    };
    // 0.1 as a float is a hair above 0.1 as a double, so it already counts as one tenth filled.
    for (Case c : {Case{0.0f, 30}, Case{0.05f, 30}, Case{0.1f, 27}, Case{0.37f, 21}, Case{0.55f, 15},
                   Case{0.99f, 3}, Case{1.0f, 0}})
        EXPECT_EQ(HudScript::FillSecondsFor(c.saved), c.seconds) << c.saved;
}

// A real restart through the on-disk store: the first run quits with the bar at `saved`.
class LevelBarRestartTest : public GamePlayFixture,
                            public testing::WithParamInterface<std::pair<float, double>> {
  protected:
    // Keeps the unique path but removes the folder, so the first run opens a store that does not
    // exist yet.
    void SetUp() override {
        dir = testutil::MakeTempDir("ui");
        std::filesystem::remove_all(dir);
    }
    // The base class finishes while the store's folder still exists, and the folder is removed
    // last.
    void TearDown() override {
        GamePlayFixture::TearDown();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

// Two engines run one after the other on the same folder, and the saved fill reaches the second
// only through the store. For 0.37 the button must still be hidden after 20.9 seconds and shown by
// 21.1.
TEST_P(LevelBarRestartTest, RefillsFromTheSavedFillInTheEstimatedTime) {
    const auto [saved, seconds] = GetParam();
    Start(engine::PlayerPrefs::Open(dir));
    Run(3);
    engine::Image& bar = *hud().levelFillBar;
    // The running fill animation is stopped first, so it cannot move the bar off the value set
    // next.
    eng->tweens.Cancel(bar.object());
    bar.fillAmount = saved;
    eng.reset();  // the display is disabled on the way out and keeps the bar's fill

    Start(engine::PlayerPrefs::Open(dir));
    EXPECT_NEAR(hud().levelFillBarProgress(), saved, 0.005f);  // one frame in
    // A bar saved as full has no waiting time and cannot rise above its saved value, so that case
    // goes straight to the button.
    if (seconds > 0) {
        Run(seconds - 0.1);
        EXPECT_FALSE(Shown("LevelButton"));
        EXPECT_GT(hud().levelFillBarProgress(), saved);
    }
    Run(0.2);
    EXPECT_TRUE(Shown("LevelButton"));
    EXPECT_EQ(eng->prefs().GetFloat("LevelFillBarProgress", -1.0f), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(SavedFills, LevelBarRestartTest,
                         testing::Values(std::pair{0.37f, 21.0}, std::pair{1.0f, 0.0}));

// The base bonus is 250. Five times that is 1250, which the label rounds to 1.3K, and three times
// is 750, which stays below the K form.
TEST_F(LevelProgressionTest, PanelShowsHalfTheAveragePriceAndItsMultiples) {
    Start(LevelReadyPrefs(0));
    ASSERT_TRUE(Press("LevelButton"));
    EXPECT_TRUE(Shown("LevelUpPanel"));
    EXPECT_EQ(Label("LevelUpRewardText"), "250");
    EXPECT_EQ(Label("LevelUpRewardX5Text"), "1.3K");
    EXPECT_EQ(Label("LevelUpRewardX3Text"), "750");
    EXPECT_EQ(Label("LevelUpGemsCaption"), "Pay 10 gems: 3x bonus");
}

TEST_F(LevelProgressionTest, CloseButtonAppears1Point3SecondsAfterThePanel) {
    Start(LevelReadyPrefs(0));
    ASSERT_TRUE(Press("LevelButton"));
    // Stops just short of 1.3 seconds. The next 0.1 crosses it, and the 0.3 after that lets the
    // button reach full size.
    Run(1.25);
    EXPECT_FALSE(Shown("LevelUpCloseButton"));
    EXPECT_FALSE(Press("LevelUpCloseButton"));
    Run(0.1);
    EXPECT_TRUE(Shown("LevelUpCloseButton"));
    Run(0.3);
    EXPECT_FLOAT_EQ(Obj("LevelUpCloseButton").localScale().x, 1.0f);
}

enum class Way { Close, Video, Gems };

// What one way of taking the bonus must yield: factor multiplies the base of 250, gemsSpent comes
// off the 25 gems at the start, and coinBursts is the number of coin effects left active.
struct BonusCase {
    Way way;
    double factor;
    int gemsSpent;
    int coinBursts;
};

class BonusWayTest : public GamePlayFixture, public testing::WithParamInterface<BonusCase> {};

// Starts at level 4 with 25 gems and no money, so the balance afterwards is the bonus alone.
// Paying with gems gives 750 and leaves 15 gems; the video gives 1250 and leaves all 25.
TEST_P(BonusWayTest, LevelsUpPaysOnceClosesAndBursts) {
    const BonusCase c = GetParam();
    Start(LevelReadyPrefs(25, 4));
    int refreshes = 0;
    int listener = 0;
    EventManagerScript::OnMoneyUpdated.Add(&listener, [&refreshes] { ++refreshes; });

    ASSERT_TRUE(Press("LevelButton"));
    // The close button appears 1.3 seconds after the panel, so pressing it sooner would fail.
    Run(1.4);
    switch (c.way) {
        case Way::Close:
            ASSERT_TRUE(Press("LevelUpCloseButton"));
            break;
        case Way::Video:
            gui().levelUpPanel->GiveRewardWithRewardedVideo();  // as the rewarded-video dispatch does
            break;
        case Way::Gems:
            ASSERT_TRUE(Press("LevelUpGemsButton"));
            break;
    }
    // The listener refers to a local counter while the event is static, so it is taken off before
    // the counter goes out of scope. Its address serves as the key for removal.
    EventManagerScript::OnMoneyUpdated.Remove(&listener);

    EXPECT_EQ(hud().CurrentLevel(), 5);
    EXPECT_EQ(gm().currentLevel, 5);
    EXPECT_EQ(Label("LevelText"), "Lvl 5");
    EXPECT_DOUBLE_EQ(gm().totalMoney.ToDouble(), 250.0 * c.factor);
    EXPECT_EQ(Label("TotalMoneyText"), Money(250.0 * c.factor).ToString());
    // Exactly one refresh shows that the bonus was paid once, whichever way was taken.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(gm().totalDiamonds, 25 - c.gemsSpent);
    ParticleManager* effects = ParticleManager::Instance.get();
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(std::count_if(effects->coinsParticles.begin(), effects->coinsParticles.end(),
                            [](engine::SceneObject* o) { return o && o->activeSelf(); }),
              c.coinBursts);
    EXPECT_EQ(effects->coinsIndex, 1) << "one coin fly-in with the bursts";
    EXPECT_FALSE(Shown("LevelUpPanel"));
    EXPECT_TRUE(gui().openPanelNames().empty());
    // A fresh bar: filling from 0 over 30 s.
    EXPECT_FALSE(Shown("LevelButton"));
    EXPECT_EQ(hud().levelFillBarProgress(), 0.0f);
    Run(15);
    EXPECT_FALSE(Shown("LevelButton"));
    // Together with the 15 seconds above this makes 30.1, just past a full refill from empty.
    Run(15.1);
    EXPECT_TRUE(Shown("LevelButton"));
}

INSTANTIATE_TEST_SUITE_P(Ways, BonusWayTest,
                         testing::Values(BonusCase{Way::Close, 1, 0, 1}, BonusCase{Way::Video, 5, 0, 3},
                                         BonusCase{Way::Gems, 3, 10, 2}));

// Nine gems are one short of the price of 10. The notice is shown beside the level-up panel
// without joining the stack of open panels, so the stack reads the same before and after the
// notice closes.
TEST_F(LevelProgressionTest, GemBonusWithTooFewGemsChangesNothingAndShowsTheNotice) {
    Start(LevelReadyPrefs(9, 2));
    ASSERT_TRUE(Press("LevelButton"));
    ASSERT_TRUE(Press("LevelUpGemsButton"));
    EXPECT_EQ(hud().CurrentLevel(), 2);
    EXPECT_EQ(gm().totalMoney.ToDouble(), 0.0);
    EXPECT_EQ(gm().totalDiamonds, 9);
    ASSERT_NE(ParticleManager::Instance.get(), nullptr);
    EXPECT_EQ(ParticleManager::Instance->coinsIndex, 0) << "no bonus, no coins";
    EXPECT_TRUE(Shown("LevelUpPanel"));
    EXPECT_EQ(gui().openPanelNames(), std::vector<std::string>{"LevelUpPanel"});
    EXPECT_TRUE(Shown("NotEnoughPanel"));
    ASSERT_TRUE(Press("NotEnoughCloseButton"));
    EXPECT_FALSE(Shown("NotEnoughPanel"));
    EXPECT_EQ(gui().openPanelNames(), std::vector<std::string>{"LevelUpPanel"});
}

}  // namespace
}  // namespace uitest
